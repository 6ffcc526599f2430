/*
 * Points at an Object without keeping it alive, by sharing the handle that the object's destructor
 * clears. Access goes through Get, which returns null for a missing or cleared handle.
 */
#pragma once
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// A weak handle to a scene object, transform or component: reads as empty once its target is destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) handle_ = static_cast<const Object*>(target)->Handle();
    }
    Ref(T& target) : handle_(static_cast<const Object&>(target).Handle()) {}
    // Accepts only pointer conversions the language allows, such as derived to base.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        if (!handle_ || !handle_->target) return nullptr;
        // The constructors took a T, so no runtime type check is needed.
        return static_cast<T*>(static_cast<std::conditional_t<std::is_const_v<T>, const Object*, Object*>>(
            handle_->target));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { handle_.reset(); }

    // Compares current targets, so two references to different destroyed objects are equal.
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    std::shared_ptr<ObjectHandle> handle_;
};

} // namespace engine
