#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundCue.h"
#include "engine/core/Engine.h"

typedef struct _Mix_Music Mix_Music;

namespace engine {

// The sound of one engine: the audio device, the clips and music tracks read so far, a fixed set of
// voices, the volume of each group and the one music track.
//
// SDL_mixer mixes on SDL's audio thread. The game thread never touches a voice: playing a sound puts
// a command in a fixed ring that the audio thread empties after each buffer it mixes, so playing
// allocates nothing and never waits for the mixer. When every voice is busy, the one started longest
// ago gives way.
//
// A headless run with a device keeps the mixer in step with the frames: the audio thread mixes the
// buffer for a moment only once the game has run up to it, and the game runs a frame only once the
// mixer has caught up with the last one. The samples written then line up with game time (sample n
// is n / rate seconds after the device opened, the time of the "audio open" trace line), whatever
// the speed of the machine.
class AudioMixer : public Service {
public:
    static constexpr int kVoices = 16;
    static constexpr int kRate = 44100;        // device sample frames per second
    static constexpr int kBufferFrames = 512;  // one mix; about 12 ms, the latency of a sound
    static constexpr std::size_t kQueue = 256; // commands between two mixes; more are dropped

    // How the next mixers open: whether to open a device at all (a headless run does not unless
    // asked) and whether to keep in step with the frames.
    static void Configure(bool openDevice, bool followFrames);

    AudioMixer();
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The current engine's mixer, made (and its device opened) on first use.
    static AudioMixer& Get();

    bool DeviceOpen() const { return open_; }
    const AudioFormat& Format() const { return format_; }

    // The clip, read once. Null when missing or broken, with one warning naming it per mixer.
    SoundClip* Clip(std::string_view name);
    // Reads the cue's clip and makes its pitched variants; later plays only pick one. Idempotent.
    void Prepare(SoundCue& cue);
    // Plays the cue once on a free voice (or the oldest one) unless effects are off.
    void Play(SoundCue& cue);

    // Fades out what plays and fades the track in, looping. The same track again changes nothing.
    // A missing or broken track: one warning, and silence.
    void PlayMusic(std::string_view track, float fadeSeconds);
    void StopMusic(float fadeSeconds);
    const std::string& Music() const { return music_; }

    void SetGroupOn(SoundGroup group, bool on);
    bool GroupOn(SoundGroup group) const { return on_[Index(group)]; }
    // 0 to 1.
    void SetGroupVolume(SoundGroup group, float volume);
    float GroupVolume(SoundGroup group) const { return volume_[Index(group)]; }

    // Sounds handed to the mixer so far (with or without a device), and dropped for a full ring.
    long long Played() const { return played_; }
    long long Dropped() const { return dropped_; }
    // Sample frames mixed so far.
    long long MixedFrames() const { return mixedFrames_.load(); }

    // What the audio thread saw after its last mix. The game thread must not ask SDL_mixer itself
    // while the mixer keeps step with the frames: the audio thread may be waiting for a frame while
    // it holds the device's lock. Once Mixes() has gone up by two, every command given before is in.
    enum class MusicState { Silent, Playing, FadingIn, FadingOut };
    MusicState MusicNow() const { return musicNow_.load(); }
    // The chunk a voice plays, or null when it is free.
    const Mix_Chunk* VoiceChunk(int voice) const {
        return voiceChunks_[static_cast<std::size_t>(voice)].load();
    }
    int VoicesBusy() const;
    long long Mixes() const { return mixes_.load(); }
    // Commands given and not yet taken by the audio thread.
    std::size_t Pending() const { return head_.load() - tail_.load(); }
    // Processor time SDL's audio thread has spent so far, mixing included (for the benchmarks).
    double AudioThreadSeconds() const;
    // Waits until the audio thread has mixed twice more, taking every command given so far (tests and
    // benchmarks; not for a mixer in step with the frames, which mixes only as frames run).
    void Flush();

private:
    enum class Kind : std::uint8_t { Effect, HaltEffects, FadeMusic, HaltMusic, MusicVolume };
    struct Command {
        Kind kind = Kind::Effect;
        int volume = 0; // 0 to MIX_MAX_VOLUME
        int fadeMs = 0;
        Mix_Chunk* chunk = nullptr;
        Mix_Music* music = nullptr;
    };
    struct Track {
        Mix_Music* music = nullptr; // null when there is no device or the file is broken
        bool good = false;
    };

    static int Index(SoundGroup g) { return g == SoundGroup::Music ? 1 : 0; }
    static void PostMix(void* self, std::uint8_t* stream, int length);

    void Open();
    void Close();
    bool Push(const Command& c);
    void Drain(); // audio thread
    void Apply(const Command& c);
    int FreeVoice();
    Track* FindTrack(std::string_view name);
    void WaitForMixer(); // game thread, as a frame starts
    void FrameDone();    // game thread, as a frame ends

    bool open_ = false;
    bool followFrames_ = false;
    // Set-up done: from then on the audio thread may wait for the frames (it holds the device lock
    // while it waits, which set-up still takes).
    std::atomic<bool> holding_{false};
    AudioFormat format_;
    std::map<std::string, std::unique_ptr<SoundClip>, std::less<>> clips_; // null: broken, warned once
    std::map<std::string, Track, std::less<>> tracks_;
    std::array<bool, 2> on_{true, true};
    std::array<float, 2> volume_{1.0f, 1.0f};
    std::string music_; // the track asked for; kept while music is off to come back to
    float musicFade_ = 1.0f;
    long long played_ = 0;
    long long dropped_ = 0;
    std::uint32_t random_ = 0x9e3779b9u; // pitch picks; its own sequence, apart from the game's

    // The ring: the game thread writes at head_, the audio thread reads at tail_.
    std::array<Command, kQueue> ring_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};

    // Audio thread only.
    std::array<std::uint64_t, kVoices> started_{}; // when each voice last started, in plays
    std::uint64_t startCount_ = 0;
    Mix_Music* pendingMusic_ = nullptr;
    int pendingFadeMs_ = 0;

    std::atomic<MusicState> musicNow_{MusicState::Silent};
    std::array<std::atomic<const Mix_Chunk*>, kVoices> voiceChunks_{};
    std::atomic<long long> mixes_{0};
    std::atomic<bool> haveAudioClock_{false};
    clockid_t audioClock_{};

    // Keeping step with the frames (headless with a device).
    std::mutex stepMutex_;
    std::condition_variable stepChanged_;
    std::atomic<long long> mixedFrames_{0};
    double gameSeconds_ = 0; // real time of the last finished frame since the device opened
    double openedAt_ = 0;    // the engine's real time when the device opened
    bool closing_ = false;
};

} // namespace engine
