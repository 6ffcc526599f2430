#pragma once
#include <array>
#include <cstdint>
#include <utility>

// The shape of a road cell; also the index of its road variant in Cell::roads.
enum class CellTypes : std::int32_t {
    Straight = 0,
    Corner = 1,
    TreeWay = 2, // a T-junction
    FourWay = 3, // a crossing
};

constexpr auto EnumEntries(CellTypes) {
    return std::array{std::pair{"Straight", CellTypes::Straight}, std::pair{"Corner", CellTypes::Corner},
                      std::pair{"TreeWay", CellTypes::TreeWay}, std::pair{"FourWay", CellTypes::FourWay}};
}
