#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// An operation without arguments.
using Callback = std::function<void()>;

// A list of callbacks, invoked in the order they were added.
class Event {
public:
    // Added during an invocation: joins after it, and runs from the next invocation on.
    void Add(Callback callback) {
        if (invoking_ > 0) added_.push_back(std::move(callback));
        else callbacks_.push_back(std::move(callback));
    }
    // Cleared during an invocation: that invocation still runs to its end, then the list is empty.
    void Clear() {
        if (invoking_ > 0) cleared_ = true;
        else callbacks_.clear();
        added_.clear();
    }
    bool Empty() const { return callbacks_.empty() && added_.empty(); }
    std::size_t Count() const { return callbacks_.size() + added_.size(); }

    // Runs in place, without copying the list: events invoked every frame allocate nothing. A callback
    // may add to or clear the event it is called from.
    void Invoke() {
        ++invoking_;
        const std::size_t n = callbacks_.size(); // the list does not change while it runs
        for (std::size_t i = 0; i < n; ++i)
            if (callbacks_[i]) callbacks_[i]();
        if (--invoking_ == 0) {
            if (cleared_) callbacks_.clear();
            cleared_ = false;
            for (auto& c : added_) callbacks_.push_back(std::move(c));
            added_.clear();
        }
    }

private:
    std::vector<Callback> callbacks_;
    std::vector<Callback> added_;
    int invoking_ = 0;
    bool cleared_ = false;
};

} // namespace engine
