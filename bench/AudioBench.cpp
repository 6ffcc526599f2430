// Sound: what playing effects costs the game thread in a busy frame, and what mixing costs SDL's audio
// thread per buffer with every voice busy, against mixing silence. The device is SDL's disk driver
// writing to /dev/null as fast as it can, so the time per buffer is the mixing work alone.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

namespace {

using engine::AudioMixer;

AudioMixer& OpenMixer(engine::Engine*& engine) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    engine::Resources::SetContentRoot(VANTRO_CONTENT_DIR);
    AudioMixer::Configure(true, false);
    engine = new engine::Engine();
    return AudioMixer::Get();
}

void CloseMixer(engine::Engine* engine) {
    delete engine;
    AudioMixer::Configure(false, false);
}

// Eight effects in one frame (shots, hits, a death and a coin), as in a crowded wave.
void BM_AudioPlay_EightEffectsInAFrame(benchmark::State& state) {
    engine::Engine* engine = nullptr;
    AudioMixer& mixer = OpenMixer(engine);
    engine::SoundCue shot, hit, coin;
    shot.clip = "Sounds/Soldier Shot";
    shot.pitches = {-2, -1, 0, 1, 2};
    hit.clip = "Sounds/Bullet Hit";
    hit.pitches = {-2, 0, 2};
    coin.clip = "Sounds/Coin";
    coin.pitches = {0, 2, 4, 5, 7, 9, 11, 12};
    coin.seriesGap = 0.35f;
    for (auto* c : {&shot, &hit, &coin}) mixer.Prepare(*c);
    long long frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) mixer.Play(shot);
        for (int i = 0; i < 4; ++i) mixer.Play(hit);
        mixer.Play(coin);
        // In play the audio thread empties the ring between two frames; here it is waited for.
        if (++frames % 24 == 0) {
            state.PauseTiming();
            while (mixer.Pending() > 0) {
            }
            state.ResumeTiming();
        }
    }
    state.counters["dropped%"] =
        100.0 * static_cast<double>(mixer.Dropped()) / static_cast<double>(mixer.Played());
    CloseMixer(engine);
}
BENCHMARK(BM_AudioPlay_EightEffectsInAFrame)->Unit(benchmark::kMicrosecond)->Iterations(240000);

// One buffer of the mix (512 frames, about 11.6 ms of sound) with `voices` effects playing and the
// music loop on: the processor time SDL's audio thread spends per buffer, and per 60 Hz frame (1.44
// buffers).
void BM_AudioMix_Buffer(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    engine::Engine* engine = nullptr;
    AudioMixer& mixer = OpenMixer(engine);
    engine::SoundCue longOne;
    longOne.clip = "Sounds/Lose";
    longOne.pitches = {-12, -11, -10, -9}; // slowed down: each lasts over three seconds
    mixer.Prepare(longOne);
    if (voices > 0) mixer.PlayMusic("Music/Play Loop", 0.0f);
    double busy = 0;
    long long buffers = 0;
    for (auto _ : state) {
        while (mixer.VoicesBusy() < voices) {
            mixer.Play(longOne);
            mixer.Flush();
        }
        const long long from = mixer.Mixes();
        const double cpu = mixer.AudioThreadSeconds();
        while (mixer.Mixes() < from + 10) {
        }
        const double used = mixer.AudioThreadSeconds() - cpu;
        const long long mixed = mixer.Mixes() - from; // ten, or one more that was under way
        buffers += mixed;
        busy += used;
        state.SetIterationTime(used / static_cast<double>(mixed));
    }
    state.counters["voices"] = voices;
    state.counters["us/frame"] =
        buffers ? busy / static_cast<double>(buffers) * 1e6 * 44100.0 / 512.0 / 60.0 : 0.0;
    CloseMixer(engine);
}
BENCHMARK(BM_AudioMix_Buffer)
    ->Arg(0)
    ->Arg(16)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(300);

} // namespace
