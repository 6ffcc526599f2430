// The playing of one clip on one object: its time, the transforms its curves move, the events it passes.
// Shared by the animator (one per state entered) and the clip player.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class SceneObject;

class ClipPlayback {
public:
    // At most this many cycles of a looping clip raise their events in one advance; a longer jump (a
    // tiny clip at a huge speed) keeps the latest cycles' events and drops the older ones.
    static constexpr int kMaxCyclesPerAdvance = 100;

    // Starts `clip` at time 0 on `root` (null: an empty state, which only counts time). Finds the
    // objects its curves name; a missing one is reported once and its curve skipped.
    void Start(std::shared_ptr<const AnimationClip> clip, Transform& root);
    void Clear();
    // Makes room for clips of up to `curves` curves, so that starting them allocates nothing.
    void Reserve(std::size_t curves) { targets_.reserve(curves); }

    const AnimationClip* Clip() const { return clip_.get(); }
    // Seconds of clip time since the start, over all cycles.
    double Time() const { return time_; }
    // The clip's length, or 1 second for an empty state, so normalized times stay meaningful.
    double Length() const { return clip_ ? clip_->length : 1.0; }
    bool Loops() const { return clip_ && clip_->loop; }
    // A clip that does not loop has reached its end.
    bool Finished() const { return clip_ && !clip_->loop && time_ >= clip_->length; }

    // Moves the time on to `to` (no earlier than Time()), sets the pose at `to`, then raises, in time
    // order, the events passed on the way on `eventObject`: each once per cycle passed, an event at 0
    // on the first move after Start. After each handler `stillPlaying()` is asked; when a handler has
    // switched, stopped or disabled the player it is false, and the advance ends there: returns false.
    bool AdvanceTo(double to, SceneObject& eventObject, const std::function<bool()>& stillPlaying);

    // Sets the pose of the present time again (a state just entered, nothing moved yet).
    void ApplyPose();

private:
    bool RaiseEvents(double from, double to, SceneObject& eventObject,
                     const std::function<bool()>& stillPlaying);

    std::shared_ptr<const AnimationClip> clip_;
    std::vector<Ref<Transform>> targets_; // one per curve of the clip; empty for a missing object
    double time_ = 0;
};

} // namespace engine
