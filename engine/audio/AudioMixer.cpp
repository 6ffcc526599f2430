#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

struct MixerSettings {
    bool openDevice = false;
    bool followFrames = false;
};

MixerSettings& Settings() {
    static MixerSettings settings;
    return settings;
}

int ToMixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

int ToMs(float seconds) {
    return static_cast<int>(std::lround(std::max(0.0f, seconds) * 1000.0f));
}

} // namespace

void AudioMixer::Configure(bool openDevice, bool followFrames) {
    Settings().openDevice = openDevice;
    Settings().followFrames = followFrames;
}

AudioMixer::AudioMixer() {
    if (Settings().openDevice) Open();
}

AudioMixer::~AudioMixer() {
    Close();
}

AudioMixer& AudioMixer::Get() {
    return Engine::Current().GetService<AudioMixer>();
}

void AudioMixer::Open() {
    const auto fail = [](const std::string& why) {
        Log::Warning("No sound: " + why + "; the game plays on silently");
    };
    // Alone (headless), SDL would take over Ctrl-C and SIGTERM for an event queue nobody reads.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fail(std::string("the audio system cannot start (") + SDL_GetError() + ")");
        return;
    }
    // A fixed format: SDL converts to what the device wants, and every clip is converted once to this.
    // A machine without a sound card makes the sound library print pages of its own errors; the one
    // warning below says all a player needs.
    //
    // The hook counts every buffer from the device's first: it is in place before the device starts.
    // A device that writes to a file as fast as it can would otherwise run ahead uncounted until the
    // hook came, and the file would begin with silence that no frame had. It holds the mixer to the
    // frames once set-up is done. The format is the one asked for: SDL converts to the device's own.
    format_ = {kRate, AUDIO_S16SYS, 2};
    followFrames_ = Settings().followFrames && Engine::HasCurrent();
    if (Engine::HasCurrent()) openedAt_ = Engine::Current().clock().realTime;
    Mix_SetPostMix(&AudioMixer::PostMix, this);
    const int savedErr = ::dup(2);
    if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) {
        ::dup2(null, 2);
        ::close(null);
    }
    const int opened = Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0);
    if (savedErr >= 0) {
        ::dup2(savedErr, 2);
        ::close(savedErr);
    }
    if (opened != 0) {
        Mix_SetPostMix(nullptr, nullptr);
        followFrames_ = false;
        fail(std::string("the audio device cannot be opened (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kVoices);
    Mix_VolumeMusic(ToMixVolume(volume_[1]));
    open_ = true;
    if (Engine::HasCurrent()) {
        Engine& engine = Engine::Current();
        if (followFrames_) {
            engine.AddStageHook(Engine::Stage::Input, [this] { WaitForMixer(); });
            engine.AddStageHook(Engine::Stage::EndOfFrame, [this] { FrameDone(); });
        }
    }
    holding_.store(followFrames_);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Trace("audio open " + std::string(driver ? driver : "?") + " " + std::to_string(format_.rate) +
               " Hz " + std::to_string(format_.channels) + " channels");
}

void AudioMixer::Close() {
    if (!open_) return;
    {
        // The audio thread may be waiting for a frame that will never come.
        std::lock_guard lock(stepMutex_);
        closing_ = true;
    }
    stepChanged_.notify_all();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    clips_.clear();
    for (auto& [name, track] : tracks_)
        if (track.music) Mix_FreeMusic(track.music);
    tracks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

SoundClip* AudioMixer::Clip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    std::string error;
    auto clip = SoundClip::Load(name, open_ ? &format_ : nullptr, error);
    if (!clip) Log::Warning(error + "; it stays silent");
    SoundClip* result = clip.get();
    clips_.emplace(std::string(name), std::move(clip));
    return result;
}

void AudioMixer::Prepare(SoundCue& cue) {
    if (cue.prepared) return;
    cue.prepared = true;
    cue.loaded = cue.clip.empty() ? nullptr : Clip(cue.clip);
    cue.variants.clear();
    if (!cue.loaded) return;
    if (cue.pitches.empty()) {
        cue.variants.push_back(cue.loaded->AddVariant(0.0f));
    } else {
        for (float p : cue.pitches) cue.variants.push_back(cue.loaded->AddVariant(p));
    }
}

void AudioMixer::Play(SoundCue& cue) {
    if (!on_[0]) return;
    Prepare(cue);
    if (!cue.loaded) return;
    const double now = Engine::HasCurrent() ? Engine::Current().clock().realTime : 0.0;
    std::size_t pick = 0;
    const std::size_t n = cue.variants.size();
    if (cue.seriesGap > 0.0f) {
        const bool inSeries = now - cue.lastPlayed < cue.seriesGap;
        cue.seriesStep = inSeries ? std::min(cue.seriesStep + 1, static_cast<int>(n) - 1) : 0;
        pick = static_cast<std::size_t>(cue.seriesStep);
    } else if (n > 1) {
        random_ ^= random_ << 13;
        random_ ^= random_ >> 17;
        random_ ^= random_ << 5;
        pick = random_ % n;
    }
    cue.lastPlayed = now;
    ++played_;
    if (Log::Tracing()) Log::Trace("sound " + cue.clip);
    const int variant = cue.variants[pick];
    if (!open_ || variant < 0) return;
    Command c;
    c.kind = Kind::Effect;
    c.chunk = cue.loaded->VariantAt(variant).chunk;
    c.volume = ToMixVolume(cue.volume * volume_[0]);
    if (!Push(c)) ++dropped_;
}

AudioMixer::Track* AudioMixer::FindTrack(std::string_view name) {
    if (auto it = tracks_.find(name); it != tracks_.end()) return &it->second;
    Track track;
    std::string error;
    // Every run reads the whole file once, device or not, so a broken track is reported in every run.
    if (auto clip = SoundClip::Load(name, nullptr, error); !clip) {
        Log::Warning(error + "; no music");
    } else if (open_) {
        auto file = Resources::FileOf(name, ".wav", &error);
        track.music = file ? Mix_LoadMUS(file->c_str()) : nullptr;
        if (!track.music)
            Log::Warning("Music '" + std::string(name) + "' cannot be played: " + Mix_GetError());
        track.good = track.music != nullptr;
    } else {
        track.good = true;
    }
    return &tracks_.emplace(std::string(name), track).first->second;
}

void AudioMixer::PlayMusic(std::string_view track, float fadeSeconds) {
    if (track == music_) return;
    music_ = std::string(track);
    musicFade_ = fadeSeconds;
    if (!on_[1]) return;
    Track* t = music_.empty() ? nullptr : FindTrack(music_);
    if (t && t->good && Log::Tracing()) Log::Trace("music " + music_);
    if (!open_) return;
    Command c;
    c.kind = Kind::FadeMusic;
    c.music = t ? t->music : nullptr;
    c.fadeMs = ToMs(fadeSeconds);
    Push(c);
}

void AudioMixer::StopMusic(float fadeSeconds) {
    PlayMusic("", fadeSeconds);
}

void AudioMixer::SetGroupOn(SoundGroup group, bool on) {
    const int g = Index(group);
    if (on_[g] == on) return;
    on_[g] = on;
    if (group == SoundGroup::Effects) {
        if (!on && open_) Push({Kind::HaltEffects});
        return;
    }
    if (!on) {
        if (open_) Push({Kind::HaltMusic});
        return;
    }
    // Music comes back with the track last asked for.
    std::string track = std::move(music_);
    music_.clear();
    PlayMusic(track, musicFade_);
}

void AudioMixer::SetGroupVolume(SoundGroup group, float volume) {
    volume_[Index(group)] = std::clamp(volume, 0.0f, 1.0f);
    if (group == SoundGroup::Music && open_) {
        Command c;
        c.kind = Kind::MusicVolume;
        c.volume = ToMixVolume(volume_[1]);
        Push(c);
    }
}

bool AudioMixer::Push(const Command& c) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= kQueue) return false;
    ring_[head % kQueue] = c;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

void AudioMixer::Flush() {
    if (!open_ || followFrames_) return;
    const long long from = mixes_.load();
    for (int i = 0; i < 2000 && mixes_.load() < from + 2; ++i) SDL_Delay(1);
}

double AudioMixer::AudioThreadSeconds() const {
    timespec t{};
    if (!haveAudioClock_.load() || clock_gettime(audioClock_, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

int AudioMixer::VoicesBusy() const {
    int n = 0;
    for (const auto& v : voiceChunks_) n += v.load() != nullptr;
    return n;
}

void AudioMixer::PostMix(void* self, std::uint8_t* /*stream*/, int length) {
    auto& m = *static_cast<AudioMixer*>(self);
    if (!m.haveAudioClock_.load(std::memory_order_relaxed) &&
        pthread_getcpuclockid(pthread_self(), &m.audioClock_) == 0)
        m.haveAudioClock_.store(true);
    const int frameBytes = m.format_.BytesPerFrame();
    const long long frames = frameBytes > 0 ? length / frameBytes : 0;
    if (m.holding_.load()) {
        // The buffer just mixed ends at `mixed`, where the next one starts: that one waits until the
        // game has run up to it. The game waits, as a frame starts, until the mixer has passed the last
        // frame, so one of the two can always go on.
        std::unique_lock lock(m.stepMutex_);
        const long long mixed = m.mixedFrames_.load() + frames;
        m.mixedFrames_.store(mixed);
        m.stepChanged_.notify_all();
        const double mixedSeconds = static_cast<double>(mixed) / m.format_.rate;
        m.stepChanged_.wait(lock, [&] { return m.closing_ || m.gameSeconds_ >= mixedSeconds; });
    } else {
        m.mixedFrames_.fetch_add(frames);
    }
    m.Drain();
    const int fading = Mix_FadingMusic();
    m.musicNow_.store(!Mix_PlayingMusic()        ? MusicState::Silent
                      : fading == MIX_FADING_OUT ? MusicState::FadingOut
                      : fading == MIX_FADING_IN  ? MusicState::FadingIn
                                                 : MusicState::Playing);
    for (int v = 0; v < kVoices; ++v)
        m.voiceChunks_[static_cast<std::size_t>(v)].store(Mix_Playing(v) ? Mix_GetChunk(v) : nullptr);
    m.mixes_.fetch_add(1);
}

void AudioMixer::Drain() {
    const std::size_t head = head_.load(std::memory_order_acquire);
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    for (; tail != head; ++tail) Apply(ring_[tail % kQueue]);
    tail_.store(tail, std::memory_order_release);
    // A new track starts once the old one has faded out.
    if (pendingMusic_ && !Mix_PlayingMusic()) {
        Mix_FadeInMusic(pendingMusic_, -1, pendingFadeMs_);
        pendingMusic_ = nullptr;
    }
}

int AudioMixer::FreeVoice() {
    int oldest = 0;
    for (int v = 0; v < kVoices; ++v) {
        if (!Mix_Playing(v)) return v;
        if (started_[static_cast<std::size_t>(v)] < started_[static_cast<std::size_t>(oldest)]) oldest = v;
    }
    return oldest;
}

void AudioMixer::Apply(const Command& c) {
    switch (c.kind) {
    case Kind::Effect: {
        const int voice = FreeVoice();
        Mix_Volume(voice, c.volume);
        if (Mix_PlayChannel(voice, c.chunk, 0) >= 0)
            started_[static_cast<std::size_t>(voice)] = ++startCount_;
        break;
    }
    case Kind::HaltEffects:
        Mix_HaltChannel(-1);
        break;
    case Kind::FadeMusic:
        pendingMusic_ = c.music;
        pendingFadeMs_ = c.fadeMs;
        if (Mix_PlayingMusic()) {
            if (Mix_FadingMusic() != MIX_FADING_OUT) Mix_FadeOutMusic(std::max(1, c.fadeMs));
        }
        break;
    case Kind::HaltMusic:
        pendingMusic_ = nullptr;
        Mix_HaltMusic();
        break;
    case Kind::MusicVolume:
        Mix_VolumeMusic(c.volume);
        break;
    }
}

void AudioMixer::WaitForMixer() {
    std::unique_lock lock(stepMutex_);
    stepChanged_.wait(lock, [&] {
        return closing_ || static_cast<double>(mixedFrames_.load()) / format_.rate >= gameSeconds_;
    });
}

void AudioMixer::FrameDone() {
    {
        std::lock_guard lock(stepMutex_);
        gameSeconds_ = Engine::Current().clock().realTime - openedAt_;
    }
    stepChanged_.notify_all();
}

} // namespace engine
