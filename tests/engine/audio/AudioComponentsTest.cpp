/*
 * Drives the mixer through components instead of direct calls: switching an object on starts its
 * sound or music, and the results are read from the mixer and the trace log. No audio device is
 * needed.
 */
#include "engine/audio/MusicTrack.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "tests/engine/audio/AudioFixture.h"

namespace audio_test {
namespace {

// What a designer places: a sound on an object that plays each time it shows, and music that takes
// over whenever its screen is up.
TEST_F(AudioTest, PlacedSoundsPlayAsTheirObjectsShow) {
    engine::AudioMixer& mixer = Mixer(false);
    engine::Log::SetTracing(true);
    engine::LogCapture log;

    engine::SceneObject& banner = engine->CreateObject("Banner");
    // The object is off before its component is added, so the clip and the flag are in place by
    // the time it first shows.
    banner.SetActive(false);
    auto& source = banner.AddComponent<engine::SoundSource>();
    source.sound.clip = "Sounds/Tone";
    source.playOnEnable = true;
    engine::SceneObject& menu = engine->CreateObject("Menu");
    menu.SetActive(false);
    auto& music = menu.AddComponent<engine::MusicTrack>();
    music.track = "Music/Loop";
    engine::SceneObject& play = engine->CreateObject("Play");
    play.SetActive(false);
    play.AddComponent<engine::MusicTrack>().track = "Music/Other";

    banner.SetActive(true);
    banner.SetActive(false);
    banner.SetActive(true);
    EXPECT_EQ(log.Count("sound Sounds/Tone"), 2) << log.Text();
    // Two showings and this direct call make three plays.
    source.Play();
    EXPECT_EQ(mixer.Played(), 3);

    menu.SetActive(true);
    EXPECT_EQ(mixer.Music(), "Music/Loop");
    play.SetActive(true);
    EXPECT_EQ(mixer.Music(), "Music/Other");
    // Play stays active throughout, so the music goes to the screen shown last. Menu's track
    // starts twice in all, here and at its first showing.
    menu.SetActive(false);
    menu.SetActive(true);
    EXPECT_EQ(mixer.Music(), "Music/Loop");
    EXPECT_EQ(log.Count("music Music/Loop"), 2) << log.Text();
    engine::Log::SetTracing(false);
}

} // namespace
} // namespace audio_test
