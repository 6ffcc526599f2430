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
// comparison. A class not in the table (or pushed out of it by another one of the same slot) is cast
// as before and put in its slot. The engine runs on one thread.
namespace detail {

struct CastSlot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0; // from the component to its T part; kNotA when it is no T
};

inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
// A power of two. The parents of an interface object hold some tens of classes between them, all of
// which a canvas's look for its root passes.
inline constexpr std::size_t kCastSlotBits = 6;
inline constexpr std::size_t kCastSlots = std::size_t{1} << kCastSlotBits;

template <class T> inline CastSlot castSlots[kCastSlots];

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
        detail::CastSlot& slot = detail::castSlots<std::remove_cv_t<T>>[detail::CastSlotOf(type)];
        if (slot.type != type) {
            T* cast = dynamic_cast<T*>(component);
            slot.type = type;
            slot.offset = cast
                              ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(component)
                              : detail::kNotA;
            return cast;
        }
        if (slot.offset == detail::kNotA) return nullptr;
        using Byte = std::conditional_t<std::is_const_v<C>, const char, char>;
        return reinterpret_cast<T*>(reinterpret_cast<Byte*>(component) + slot.offset);
    }
}

} // namespace engine
