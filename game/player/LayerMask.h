/*
 * Holds a 32-bit layer set and converts it from and to JSON. Read accepts a number or a list, and
 * assigns the result only after the input has passed its checks, so bad input leaves the old mask.
 * Write gives a list even for a mask that was read as a number.
 */
#pragma once
// A set of object layers for ray casts, bit n for layer n. Content writes it as a number (the bits) or
// as a list of layer names and numbers: ["Obstacle", 12].
#include <cstdint>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Template.h"

struct LayerMask {
    std::uint32_t value = 0;

    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined.
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer & 1u) != 0; }
    bool operator==(const LayerMask&) const = default;
};

template <> struct engine::FieldCodec<LayerMask> {
    static void Read(const json& j, LayerMask& out, const ReadContext& ctx) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            // The wider type holds both -1 and 0xffffffff, so the range can be tested before
            // narrowing.
            const long long bits = j.get<long long>();
            // -1 is the designers' "every layer".
            if (bits < -1 || bits > 0xffffffffLL)
                ctx.Error("a layer mask is a number of 32 bits");
            else
                out.value = bits == -1 ? 0xffffffffu : static_cast<std::uint32_t>(bits);
            return;
        }
        if (!j.is_array()) {
            ctx.Error("expected a layer mask: a number or a list of layer names");
            return;
        }
        std::uint32_t bits = 0;
        for (const auto& e : j) {
            // An entry that is neither text nor an integer stays at -1 and is reported below.
            int layer = -1;
            if (e.is_string())
                layer = TemplateBuilder::LayerFromName(e.get<std::string>());
            else if (e.is_number_integer())
                layer = e.get<int>();
            if (layer < 0 || layer > 31) {
                ctx.Error("unknown layer " + e.dump());
                return;
            }
            // The list [3, 12] gives 8 + 4096 = 4104; a repeated layer changes nothing.
            bits |= 1u << layer;
        }
        out.value = bits;
    }
    static json Write(const LayerMask& m, const WriteContext&) {
        json names = json::array();
        for (int layer = 0; layer < 32; ++layer)
            if (m.Contains(layer)) {
                const std::string name = TemplateBuilder::LayerName(layer);
                // A layer whose name is merely its number is written as a number, not as text.
                names.push_back(name == std::to_string(layer) ? json(layer) : json(name));
            }
        return names;
    }
};
