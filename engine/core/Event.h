#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// An operation without arguments.
using Callback = std::function<void()>;

// A list of callbacks, invoked in the order they were added.
class Event {
public:
    void Add(Callback callback) { callbacks_.push_back(std::move(callback)); }
    void Clear() { callbacks_.clear(); }
    bool Empty() const { return callbacks_.empty(); }
    std::size_t Count() const { return callbacks_.size(); }

    // Runs over a copy: a callback may add to or clear the event it is called from.
    void Invoke() const {
        const auto callbacks = callbacks_;
        for (const auto& c : callbacks)
            if (c) c();
    }

private:
    std::vector<Callback> callbacks_;
};

} // namespace engine
