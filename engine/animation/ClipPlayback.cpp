#include "engine/animation/ClipPlayback.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationEvents.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace engine {

void ClipPlayback::Start(std::shared_ptr<const AnimationClip> clip, Transform& root) {
    clip_ = std::move(clip);
    time_ = 0;
    targets_.clear();
    if (!clip_) return;
    targets_.reserve(clip_->curves.size());
    for (const ClipCurve& curve : clip_->curves) {
        Transform* t = root.Find(curve.path);
        if (!t) {
            Engine::Current().GetService<AnimationSystem>().ReportOnce(
                "path:" + clip_->name + ":" + HierarchyPath(root.Owner()) + ":" + curve.path,
                "Animation '" + clip_->name + "' on '" + HierarchyPath(root.Owner()) + "': no object at '" +
                    curve.path + "'; its curve is skipped");
        }
        targets_.emplace_back(t);
    }
}

void ClipPlayback::Clear() {
    clip_.reset();
    targets_.clear();
    time_ = 0;
}

void ClipPlayback::ApplyPose() {
    if (!clip_) return;
    const float local = clip_->LocalTime(time_);
    // Every target of a batch is looked up before any is posed: each look-up reads memory of its own (the
    // reference's handle, then the object), which a crowd of animated objects rarely has at hand, and
    // made one after the other those reads wait for each other; made together they overlap.
    constexpr std::size_t kBatch = 8;
    Transform* found[kBatch];
    for (std::size_t first = 0; first < targets_.size(); first += kBatch) {
        const std::size_t n = std::min(kBatch, targets_.size() - first);
        for (std::size_t k = 0; k < n; ++k) found[k] = targets_[first + k].Get();
        // Then the transforms themselves are asked for, all of them at once: setting a value reads and
        // writes several of a transform's cache lines (the value, its marks and watches).
        for (std::size_t k = 0; k < n; ++k)
            if (const char* bytes = reinterpret_cast<const char*>(found[k]))
                for (std::size_t line = 0; line < sizeof(Transform); line += 64)
                    __builtin_prefetch(bytes + line, 1);
        for (std::size_t k = 0; k < n; ++k) {
            Transform* t = found[k];
            if (!t) continue;
            const ClipCurve& c = clip_->curves[first + k];
            if (!c.position.empty())
                t->SetLocalPosition(AnimationClip::Sample(c.position, local, c.interpolation));
            if (!c.rotation.empty())
                t->SetLocalRotation(AnimationClip::SampleRotation(c, local));
            if (!c.scale.empty()) t->SetLocalScale(AnimationClip::Sample(c.scale, local, c.interpolation));
        }
    }
}

bool ClipPlayback::AdvanceTo(double to, SceneObject& eventObject, const std::function<bool()>& stillPlaying) {
    const double from = time_;
    if (!std::isfinite(to)) to = from; // an infinite speed from code: hold rather than lose the clock
    if (to > from) time_ = to;
    ApplyPose();
    if (!clip_ || clip_->events.empty() || !(to > from)) return true;
    return RaiseEvents(from, to, eventObject, stillPlaying);
}

bool ClipPlayback::RaiseEvents(double from, double to, SceneObject& eventObject,
                               const std::function<bool()>& stillPlaying) {
    // The events passed are those in (from, to]; from the very start [0, to], so an event at 0 fires
    // once. Time only grows from 0, so from == 0 means nothing has played yet.
    const bool includeStart = from == 0;
    const double length = clip_->length;
    const std::shared_ptr<const AnimationClip> clip = clip_; // a handler may start another clip
    auto raise = [&](const ClipEvent& e) {
        const int handled = AnimationEvents::Raise(eventObject, e.name);
        if (handled == 0)
            Engine::Current().GetService<AnimationSystem>().ReportOnce(
                "event:" + clip->name + ":" + e.name, "Animation event '" + e.name + "' of '" + clip->name +
                                                          "' on '" + HierarchyPath(eventObject) +
                                                          "' has no handler");
        return stillPlaying();
    };

    if (!clip->loop) {
        const double end = std::min(to, length);
        for (const ClipEvent& e : clip->events) {
            const double t = e.time;
            if (t > end) break;
            if ((t > from || (includeStart && t == 0)) && !raise(e)) return false;
        }
        return true;
    }

    // Counted with an integer: at huge cycle numbers adding 1 to a double may change nothing.
    const double lastCycle = std::floor(to / length);
    const double firstCycle = std::max(std::floor(from / length), lastCycle - (kMaxCyclesPerAdvance - 1));
    const int cycles = static_cast<int>(lastCycle - firstCycle) + 1;
    for (int i = 0; i < cycles; ++i) {
        const double base = (firstCycle + i) * length;
        for (const ClipEvent& e : clip->events) {
            const double t = base + e.time;
            if (t > to) break;
            if ((t > from || (includeStart && t == 0)) && !raise(e)) return false;
        }
    }
    return true;
}

} // namespace engine
