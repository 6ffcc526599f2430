/*
 * Exercises the mixer with and without an audio device: sound effects, pitch variants, voice
 * sharing, music fades and warnings. Mixer() builds a new engine for each mode, tests issue
 * commands, and Frames() runs the engine until the mixer has taken them in, after which its state
 * can be read. The global allocation functions are replaced as well, so that one test can prove
 * that playing a prepared sound allocates nothing.
 */
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioFixture.h"

// Counts the allocations of this test program while `counting` is set.
namespace {
// Atomic because operator new can be called from any thread. The count therefore includes
// allocations made outside the test's own thread while it is on.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

// Replaces the global operator for the whole program this is linked into, not just these tests. A
// size of 0 asks for one byte, since malloc(0) may return null and new must not.
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory comes from malloc above, so both forms of delete must hand it to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace audio_test {
namespace {

using engine::AudioMixer;
using engine::SoundGroup;

// Turns tracing off again on every way out of a test, including the early return of a failed
// ASSERT.
struct Tracing {
    Tracing() { engine::Log::SetTracing(true); }
    ~Tracing() { engine::Log::SetTracing(false); }
};

TEST_F(AudioTest, WithoutADeviceEveryPlayedSoundIsTracedAndNothingOpens) {
    AudioMixer& mixer = Mixer(false);
    Tracing tracing;
    engine::LogCapture log;
    auto tone = Cue("Sounds/Tone", {-1, 0, 1});
    mixer.Play(tone);
    mixer.Play(tone);
    EXPECT_FALSE(mixer.DeviceOpen());
    // No frame has run yet, hence time 0 and frame 0. The match includes the line end, so the
    // trace line carries nothing after the clip name, even for a cue with several pitches.
    EXPECT_EQ(log.Count("[trace] t=0.000 frame=0 sound Sounds/Tone\n"), 2) << log.Text();
    EXPECT_FALSE(log.Contains("[warning]")) << log.Text();

    // Effects off: nothing plays, so nothing is traced.
    mixer.SetGroupOn(SoundGroup::Effects, false);
    mixer.Play(tone);
    EXPECT_EQ(log.Count("sound Sounds/Tone"), 2);
    EXPECT_EQ(mixer.Played(), 2);
}

// A broken sound is told about once, by name, however often it is asked for; the rest plays on.
TEST_F(AudioTest, AMissingBrokenOrOutsideClipWarnsOnceByName) {
    struct Case {
        const char* clip;
        const char* warning;
    };
    const Case cases[] = {
        {"Sounds/Missing", "Sound 'Sounds/Missing' not found"},
        {"Sounds/Broken", "Sound 'Sounds/Broken' cannot be read"},
        {"../Sounds/Tone", "Resource name '../Sounds/Tone' refused"},
    };
    // Each pass builds a new engine and expects the warning again, so what was already warned
    // about must not carry over from one mixer to the next.
    for (bool device : {false, true}) {
        AudioMixer& mixer = Mixer(device);
        for (const auto& c : cases) {
            engine::LogCapture log;
            auto cue = Cue(c.clip);
            auto again = Cue(c.clip);
            for (int i = 0; i < 3; ++i) mixer.Play(cue);
            // A second cue naming the same clip adds no warning: the memory of a failure goes with
            // the clip, not the cue.
            mixer.Play(again);
            EXPECT_EQ(log.Count("[warning]"), 1) << c.clip << "\n" << log.Text();
            EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
            EXPECT_TRUE(log.Contains("it stays silent")) << log.Text();
        }
        auto tone = Cue("Sounds/Tone");
        mixer.Play(tone);
        EXPECT_EQ(mixer.Played(), 1) << "only the good clip played";
    }
}

TEST_F(AudioTest, ASeriesClimbsItsPitchesAndStartsAgainAfterAPause) {
    AudioMixer& mixer = Mixer(false);
    auto coin = Cue("Sounds/Tone", {0, 2, 4}, 0.3f);
    // Real time between plays -> the pitch step taken.
    const std::pair<double, int> plays[] = {{0, 0}, {0.1, 1}, {0.1, 2}, {0.25, 2}, {0.35, 0}, {0.2, 1}};
    for (const auto& [wait, step] : plays) {
        engine->RunFrame(wait);
        mixer.Play(coin);
        EXPECT_EQ(coin.seriesStep, step) << "after " << wait << " s";
    }
}

TEST_F(AudioTest, PitchedVariantsAreMadeOnceAtTheDeviceRate) {
    AudioMixer& mixer = Mixer(true);
    ASSERT_TRUE(mixer.DeviceOpen());
    auto up = Cue("Sounds/Tone", {0, 12, -12});
    auto same = Cue("Sounds/Tone", {12});
    mixer.Prepare(up);
    mixer.Prepare(same);
    // A cue's variants refer to entries held by the clip, one for each pitch in the cue's order.
    // Pitches are in semitones, so 12 is an octave up.
    ASSERT_EQ(up.variants.size(), 3u);
    const engine::SoundClip& clip = *up.loaded;
    EXPECT_EQ(clip.VariantCount(), 3) << "a pitch two cues share is made once";
    EXPECT_EQ(same.variants[0], up.variants[1]);
    const double frame = mixer.Format().BytesPerFrame();
    const double plain = clip.VariantAt(up.variants[0]).samples.size() / frame;
    // Sizes are in bytes, so dividing by the frame size gives frames. At a device rate of 48000
    // the 0.2 s tone would be about 9600 frames, 4800 an octave up and 19200 an octave down. The
    // tolerances leave room for resampling.
    EXPECT_NEAR(plain, 0.2 * mixer.Format().rate, 64);
    EXPECT_NEAR(clip.VariantAt(up.variants[1]).samples.size() / frame, plain / 2, plain * 0.02)
        << "an octave up";
    EXPECT_NEAR(clip.VariantAt(up.variants[2]).samples.size() / frame, plain * 2, plain * 0.02)
        << "an octave down";
}

// Counts the voices whose current chunk is the cue's first variant. The cue must have been
// prepared or played already, as its clip is read without a check, and it should have just one
// pitch or other variants go uncounted.
int VoicesPlaying(const engine::SoundCue& cue) {
    int n = 0;
    for (int v = 0; v < AudioMixer::kVoices; ++v)
        if (AudioMixer::Get().VoiceChunk(v) == cue.loaded->VariantAt(cue.variants[0]).chunk) ++n;
    return n;
}

TEST_F(AudioTest, WhenEveryVoiceIsBusyTheOldestGivesWay) {
    AudioMixer& mixer = Mixer(true);
    auto first = Cue("Sounds/Long");
    auto later = Cue("Sounds/Other");
    // Both clips last 20 s, so no voice falls free by itself during the test. One sound of the
    // first cue and kVoices - 1 of the other fill every voice.
    mixer.Play(first);
    Frames(1);
    for (int i = 0; i < AudioMixer::kVoices - 1; ++i) {
        mixer.Play(later);
        Frames(1);
    }
    EXPECT_EQ(VoicesPlaying(first), 1);
    EXPECT_EQ(VoicesPlaying(later), AudioMixer::kVoices - 1);
    mixer.Play(later);
    Frames(1);
    EXPECT_EQ(VoicesPlaying(first), 0) << "the first sound started is the one cut";
    EXPECT_EQ(VoicesPlaying(later), AudioMixer::kVoices);

    // Turning effects off silences what plays at once.
    mixer.SetGroupOn(SoundGroup::Effects, false);
    Frames(1);
    EXPECT_EQ(VoicesPlaying(later), 0);
}

TEST_F(AudioTest, MusicFadesBetweenTracksAndComesBackWhenTurnedOn) {
    AudioMixer& mixer = Mixer(true);
    Tracing tracing;
    engine::LogCapture log;
    mixer.PlayMusic("Music/Loop", 0.1f);
    // Twelve frames are 0.2 s, enough for the 0.1 s fade to end.
    Frames(12);
    EXPECT_NE(mixer.MusicNow(), AudioMixer::MusicState::Silent);
    EXPECT_EQ(mixer.MusicNow(), AudioMixer::MusicState::Playing) << "faded in";
    mixer.PlayMusic("Music/Loop", 0.1f); // the same track again: no second start
    EXPECT_EQ(log.Count("music Music/Loop"), 1);

    mixer.PlayMusic("Music/Other", 0.1f);
    // Two frames are about 0.03 s, still inside the 0.1 s fade out.
    Frames(2);
    EXPECT_EQ(mixer.MusicNow(), AudioMixer::MusicState::FadingOut) << "the old track fades out first";
    Frames(12);
    // At least 14 frames, about 0.23 s, have passed since the change, barely more than a fade out
    // and a fade in together. The new track may still be fading in, so only the other two states
    // are ruled out.
    EXPECT_NE(mixer.MusicNow(), AudioMixer::MusicState::Silent);
    EXPECT_NE(mixer.MusicNow(), AudioMixer::MusicState::FadingOut) << "then the new one plays";

    // Switching the group off cuts the music without a fade but keeps the track's name, so
    // switching it on brings the same track back.
    mixer.SetGroupOn(SoundGroup::Music, false);
    Frames(1);
    EXPECT_EQ(mixer.MusicNow(), AudioMixer::MusicState::Silent);
    mixer.SetGroupOn(SoundGroup::Music, true);
    Frames(2);
    EXPECT_NE(mixer.MusicNow(), AudioMixer::MusicState::Silent);
    EXPECT_EQ(mixer.Music(), "Music/Other");

    mixer.StopMusic(0.1f);
    Frames(12);
    EXPECT_EQ(mixer.MusicNow(), AudioMixer::MusicState::Silent);
}

TEST_F(AudioTest, AMissingMusicTrackWarnsOnceAndPlaysNothing) {
    for (bool device : {false, true}) {
        AudioMixer& mixer = Mixer(device);
        engine::LogCapture log;
        mixer.PlayMusic("Music/Missing", 0.1f);
        // Stopping in between makes the next call a new request, as asking for the current track
        // again does nothing.
        mixer.StopMusic(0.1f);
        mixer.PlayMusic("Music/Missing", 0.1f);
        // Frames loops until the mixer has mixed twice more, so it is called only when a device is
        // wanted.
        if (device) Frames(2);
        EXPECT_EQ(log.Count("[warning]"), 1) << log.Text();
        EXPECT_TRUE(log.Contains("Sound 'Music/Missing' not found")) << log.Text();
        EXPECT_EQ(mixer.MusicNow(), AudioMixer::MusicState::Silent);
    }
}

TEST_F(AudioTest, PlayingASoundAllocatesNothing) {
    for (bool device : {false, true}) {
        AudioMixer& mixer = Mixer(device);
        auto shot = Cue("Sounds/Tone", {-2, -1, 0, 1, 2});
        auto coin = Cue("Sounds/Tone", {0, 4, 7}, 0.2f);
        // Loading the clip and making its variants do allocate, so both are done before counting
        // starts.
        mixer.Prepare(shot);
        mixer.Prepare(coin);
        allocations = 0;
        counting = true;
        for (int i = 0; i < 100; ++i) {
            mixer.Play(shot);
            mixer.Play(coin);
        }
        // Counting stops before the checks, whose messages may allocate.
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << (device ? "with" : "without") << " a device";
        EXPECT_EQ(mixer.Played(), 200);
    }
}

} // namespace
} // namespace audio_test
