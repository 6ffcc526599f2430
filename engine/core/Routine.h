#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using RoutineId = std::uint64_t;

// What a timed routine can wait for.
struct WaitSeconds {  // seconds of game time (follows the time scale)
    float seconds;
};
struct WaitRealSeconds {  // seconds of real time
    float seconds;
};
struct NextFrame {};
struct WaitUntil {  // checked once per frame, after the frame's updates
    std::function<bool()> condition;
};

// A timed routine: a C++20 coroutine that waits between its steps. Write it as a member function
// returning Routine and start it with Component::StartRoutine.
class Routine {
public:
    struct promise_type {
        enum class Wait { None, GameTime, RealTime, Frame, Until };
        Wait wait = Wait::None;
        double until = 0;      // GameTime / RealTime: due at or after this clock reading
        long long frame = 0;   // Frame: due in a frame after this one
        std::function<bool()> condition;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealSeconds w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitUntil w);
        // Is the current wait over? Read once per frame by the scheduler.
        bool Due() const;

        // Routine frames come from the frames of finished routines of the same size class (or from
        // those ReserveFrames made): starting one in play (a death look's disappearance, a coin's
        // flight) allocates nothing.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, nullptr); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // Makes room for `perClass` routines of every kind up to 2 KB of frame running at once on this
    // thread, so that starting them in play allocates nothing even the first time (the engine does it
    // when it starts). Frames already free count.
    static void ReserveFrames(std::size_t perClass);

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

} // namespace engine
