#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

// dynamic_cast of a component to T, remembered per class of component.
//
// Looking components up by their class (GetComponent<RectTransform>, a canvas's GetComponent<Canvas>
// on each of its parents) is the commonest question the engine and the game ask, many times a frame;
// a dynamic_cast walks the class's type information and compares class names to answer it. Whether an
// object of a given most-derived class is a T, and where its T part sits, is the same for every object
// of that class: the answer is kept in a small table per T, keyed by the object's own type
// information (the same pointer dynamic_cast starts from), and found again at the cost of one
// comparison or a few. A class is put in the table when first met and stays there: a table that
// pushed one class out for another would cast over and over for two classes that take turns (a
// canvas's parents pass the same few tens of classes every frame). Once the table is three quarters
// full, a class not in it is cast as before, every time. The engine runs on one thread.
namespace detail {

struct CastSlot {
    const std::type_info* type = nullptr; // null: a free slot
    std::ptrdiff_t offset = 0;            // from the component to its T part; kNotA when it is no T
};

inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
// A power of two, comfortably above the number of component classes a program has.
inline constexpr std::size_t kCastSlotBits = 8;
inline constexpr std::size_t kCastSlots = std::size_t{1} << kCastSlotBits;
inline constexpr std::size_t kMaxCastClasses = kCastSlots / 4 * 3; // probes stay short

template <class T> struct CastTable {
    CastSlot slots[kCastSlots];
    std::size_t classes = 0;
};
template <class T> inline CastTable<T> castTables;

inline std::size_t CastSlotOf(const std::type_info* type) {
    // Fibonacci hashing: type records lie close together, a multiply spreads them over the slots.
    const auto p = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(type));
    return static_cast<std::size_t>((p * 0x9E3779B97F4A7C15ull) >> (64 - kCastSlotBits));
}

} // namespace detail

template <class T, class C> T* ComponentCast(C* component) {
    static_assert(std::is_polymorphic_v<C>);
    if constexpr (std::is_base_of_v<T, C>) {
        return component;
    } else {
        if (!component) return nullptr;
        const std::type_info* type = &typeid(*component);
        detail::CastTable<std::remove_cv_t<T>>& table = detail::castTables<std::remove_cv_t<T>>;
        std::size_t i = detail::CastSlotOf(type);
        while (table.slots[i].type && table.slots[i].type != type) i = (i + 1) & (detail::kCastSlots - 1);
        detail::CastSlot& slot = table.slots[i];
        if (!slot.type) {
            T* cast = dynamic_cast<T*>(component);
            if (table.classes < detail::kMaxCastClasses) {
                ++table.classes;
                slot.type = type;
                slot.offset = cast ? reinterpret_cast<const char*>(cast) -
                                         reinterpret_cast<const char*>(component)
                                   : detail::kNotA;
            }
            return cast;
        }
        if (slot.offset == detail::kNotA) return nullptr;
        using Byte = std::conditional_t<std::is_const_v<C>, const char, char>;
        return reinterpret_cast<T*>(reinterpret_cast<Byte*>(component) + slot.offset);
    }
}

} // namespace engine
