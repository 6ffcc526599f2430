#pragma once
#include <memory>

namespace engine {

class Object;

// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct ObjectHandle {
    Object* target = nullptr;
};

// Base of everything a Ref can point at: scene objects, transforms, components.
class Object {
public:
    Object() : handle_(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}
    virtual ~Object() { handle_->target = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }

private:
    std::shared_ptr<ObjectHandle> handle_;
};

} // namespace engine
