#include "engine/core/Routine.h"

#include <new>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {
namespace {
// Clock readings compare with a microsecond of slack (waits are given in float seconds) so that a wait of
// 0.25 s at a frame time of 1/60 s ends in frame 15, the first frame at or after it, despite rounding.
constexpr double kSlack = 1e-6;

// Freed routine frames by size class, each list linked through the frames themselves. Frames are only
// ever reused, never given back: there are as many as ran at the same time, at most. A frame's class is
// its size rounded up to a power of two from 128 bytes up to 2 KB (larger frames have a class of their
// own size), so that routines of different kinds share their frames and room can be made for them
// before play.
constexpr std::size_t kSmallestClass = 128;
constexpr std::size_t kLargestClass = 2048;

struct FreeFrame {
    FreeFrame* next;
};
struct FrameList {
    std::size_t size;
    FreeFrame* first;
    std::size_t count; // frames in the list
};
// The lists give their frames back when the thread ends, so a leak checker sees none left over; a
// frame freed after that (a routine held by something destroyed later) goes straight back to the heap.
struct FreeFrames {
    std::vector<FrameList> lists;
    ~FreeFrames();
};
thread_local FreeFrames freeFrames;
thread_local bool freeFramesGone = false;

FreeFrames::~FreeFrames() {
    freeFramesGone = true;
    for (FrameList& l : lists)
        while (FreeFrame* f = l.first) {
            l.first = f->next;
            ::operator delete(f);
        }
}

std::size_t ClassOf(std::size_t size) {
    if (size > kLargestClass) return size;
    std::size_t c = kSmallestClass;
    while (c < size) c *= 2;
    return c;
}

FrameList* ListFor(std::size_t size) {
    for (FrameList& l : freeFrames.lists)
        if (l.size == size) return &l;
    return nullptr;
}

void Push(FrameList& l, void* frame) {
    l.first = new (frame) FreeFrame{l.first};
    ++l.count;
}

} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t kind = ClassOf(size);
    if (FrameList* l = freeFramesGone ? nullptr : ListFor(kind); l && l->first) {
        FreeFrame* f = l->first;
        l->first = f->next;
        --l->count;
        return f;
    }
    return ::operator new(kind);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (freeFramesGone) {
        ::operator delete(frame);
        return;
    }
    const std::size_t kind = ClassOf(size);
    FrameList* l = ListFor(kind);
    if (!l) {
        try {
            freeFrames.lists.push_back({kind, nullptr, 0});
        } catch (...) {
            ::operator delete(frame);
            return;
        }
        l = &freeFrames.lists.back();
    }
    Push(*l, frame);
}

void Routine::ReserveFrames(std::size_t perClass) {
    if (freeFramesGone) return;
    freeFrames.lists.reserve(16);
    for (std::size_t kind = kSmallestClass; kind <= kLargestClass; kind *= 2) {
        FrameList* l = ListFor(kind);
        if (!l) {
            freeFrames.lists.push_back({kind, nullptr, 0});
            l = &freeFrames.lists.back();
        }
        while (l->count < perClass) Push(*l, ::operator new(kind));
    }
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = Wait::GameTime;
    until = Engine::Current().clock().gameTime + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    wait = Wait::RealTime;
    until = Engine::Current().clock().realTime + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    frame = Engine::Current().clock().frame;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    condition = std::move(w.condition);
    frame = Engine::Current().clock().frame;
    return {};
}

bool Routine::promise_type::Due() const {
    const Clock& c = Engine::Current().clock();
    switch (wait) {
    case Wait::None: return true;
    case Wait::GameTime: return c.gameTime + kSlack >= until;
    case Wait::RealTime: return c.realTime + kSlack >= until;
    case Wait::Frame: return c.frame > frame;
    case Wait::Until: return c.frame > frame && (!condition || condition());
    }
    return true;
}

} // namespace engine
