// A simple animation player: a list of named clips, one of which plays when asked by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipPlayback.h"
#include "engine/core/Fields.h"

namespace engine {

// The clips' curves move this object and its descendants; their events are raised on this object.
// Play starts a clip from its beginning (also the one already playing); a clip that does not loop
// stops at its end and holds its last pose. A disabled player keeps its place and goes on when
// enabled again.
class ClipPlayer : public AnimationComponent {
public:
    struct Entry {
        std::string name; // what Play asks for ("Open"); empty: the last part of the resource name
        std::string clip; // resource name ("Animations/Door Open")

        static void Fields(FieldList<Entry>& f) { f.Add("name", &Entry::name).Add("clip", &Entry::clip); }
    };

    std::vector<Entry> clips;
    std::string playOnEnable; // a clip's name to play whenever the player is enabled; empty: none
    float speed = 1;          // times the clips' own rate; below 0 counts as 0

    static void Fields(FieldList<ClipPlayer>& f);

    // Starts the clip of that name; false (reported once) when there is none or it cannot be read.
    bool Play(std::string_view name);
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool IsPlaying(std::string_view name) const { return playing_ && currentName_ == name; }
    // The clip playing or last played; empty before the first Play.
    const std::string& CurrentClipName() const { return currentName_; }
    // Seconds of clip time since the current clip started.
    double Time() const { return playback_.Time(); }

    void Advance(float seconds) override;

protected:
    // Reads its clips before play: a clip first played in play (the car's bump) would read its file
    // then. One that cannot be read is reported when it is asked for, as before.
    void OnBuilt() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Report(const std::string& text, bool error) const;

    ClipPlayback playback_;
    std::string currentName_;
    bool playing_ = false;
    unsigned generation_ = 0; // changes with every Play and Stop: handlers can see it
};

} // namespace engine
