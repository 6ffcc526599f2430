#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// An operation without arguments.
using Callback = std::function<void()>;

// A list of callbacks, invoked in the order they were added. Copies share the list until one of them
// changes it, so handing an event on (a flight's arrival, at every start) allocates nothing.
class Event {
public:
    Event() = default;
    Event(const Event& other) : callbacks_(other.callbacks_), added_(other.added_) {}
    // Takes the other's callbacks in place of its own; a Clear asked for during a running invocation
    // is forgotten with the list it was for.
    Event& operator=(const Event& other) {
        if (this == &other) return *this;
        callbacks_ = other.callbacks_;
        added_ = other.added_;
        cleared_ = false;
        return *this;
    }

    // Added during an invocation: joins after it, and runs from the next invocation on.
    void Add(Callback callback) {
        if (invoking_ > 0)
            added_.push_back(std::move(callback));
        else
            Own().push_back(std::move(callback));
    }
    // Cleared during an invocation: that invocation still runs to its end, then the list is empty.
    void Clear() {
        if (invoking_ > 0)
            cleared_ = true;
        else
            callbacks_.reset();
        added_.clear();
    }
    bool Empty() const { return ListSize() == 0 && added_.empty(); }
    std::size_t Count() const { return ListSize() + added_.size(); }

    // Runs in place, without copying the list: events invoked every frame allocate nothing. A callback
    // may add to, clear or replace the event it is called from; the invocation runs on the list it
    // began with.
    void Invoke() {
        ++invoking_;
        {
            const std::shared_ptr<const std::vector<Callback>> list = callbacks_;
            if (list)
                for (const Callback& c : *list)
                    if (c) c();
        }
        if (--invoking_ == 0) {
            if (cleared_) callbacks_.reset();
            cleared_ = false;
            for (auto& c : added_) Own().push_back(std::move(c));
            added_.clear();
        }
    }

private:
    std::size_t ListSize() const { return callbacks_ ? callbacks_->size() : 0; }
    // The list, made this event's alone before it changes.
    std::vector<Callback>& Own() {
        if (!callbacks_)
            callbacks_ = std::make_shared<std::vector<Callback>>();
        else if (callbacks_.use_count() > 1)
            callbacks_ = std::make_shared<std::vector<Callback>>(*callbacks_);
        return *callbacks_;
    }

    std::shared_ptr<std::vector<Callback>> callbacks_; // shared with copies; never changed while shared
    std::vector<Callback> added_;
    int invoking_ = 0;
    bool cleared_ = false;
};

} // namespace engine
