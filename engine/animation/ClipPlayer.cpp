/*
 * Looks a clip up by name and hands it to a ClipPlayback, which Advance moves on while playing_ is
 * set. Play and Stop raise generation_, so an advance raising events ends once a handler has
 * called either. Joining and leaving the animation system follows enabling and disabling.
 */
#include "engine/animation/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Template.h"

namespace engine {

void ClipPlayer::Fields(FieldList<ClipPlayer>& f) {
    f.Add("clips", &ClipPlayer::clips)
        .Add("playOnEnable", &ClipPlayer::playOnEnable)
        .Add("speed", &ClipPlayer::speed);
}

void ClipPlayer::Report(const std::string& text, bool error) const {
    const std::string message = "ClipPlayer on '" + HierarchyPath(sceneObject()) + "': " + text;
    Engine::Current().GetService<AnimationSystem>().ReportOnce(message, message, error);
}

void ClipPlayer::OnBuilt() {
    std::string unread; // reported by Play
    for (const Entry& e : clips) AnimationClip::Load(e.clip, &unread);
}

bool ClipPlayer::Play(std::string_view name) {
    const Entry* entry = nullptr;
    for (const Entry& e : clips) {
        // "Animations/Door Open" answers to "Door Open". Without a slash rfind gives npos, and
        // npos + 1 wraps to 0, so the whole name is used.
        const std::string_view entryName = e.name.empty()
                                               ? std::string_view(e.clip).substr(e.clip.rfind('/') + 1)
                                               : std::string_view(e.name);
        if (entryName == name) {
            entry = &e;
            break;
        }
    }
    if (!entry) {
        Report("no clip named '" + std::string(name) + "'", false);
        return false;
    }
    std::string error;
    auto clip = AnimationClip::Load(entry->clip, &error);
    if (!clip) {
        Report("clip '" + std::string(name) + "': " + error, true);
        return false;
    }
    // Reached only with a clip in hand: a failed Play leaves the current one running.
    playback_.Start(std::move(clip), transform());
    currentName_ = std::string(name);
    playing_ = true;
    ++generation_;
    return true;
}

void ClipPlayer::Stop() {
    playing_ = false;
    ++generation_;
}

void ClipPlayer::Advance(float seconds) {
    if (!playing_) return;
    const double rate = std::isfinite(speed) ? std::max(0.0f, speed) : 0.0f;
    const unsigned generation = generation_;
    const bool still =
        playback_.AdvanceTo(playback_.Time() + seconds * rate, sceneObject(),
                            [this, generation] { return generation_ == generation && IsActiveAndEnabled(); });
    // When a handler called Play, still is false, so the clip it started is not marked as stopped.
    if (still && playback_.Finished()) playing_ = false;
}

void ClipPlayer::OnEnable() {
    JoinSystem();
    if (!playOnEnable.empty()) Play(playOnEnable);
}

void ClipPlayer::OnDisable() {
    LeaveSystem();
}

void ClipPlayer::OnDestroy() {
    LeaveSystem();
}

} // namespace engine
