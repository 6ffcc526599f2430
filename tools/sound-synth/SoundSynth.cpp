/*
 * Turns a JSON description of a sound into a mono 16-bit WAV file. Build reads the file, Render
 * makes the samples, and WavBytes packs them for writing. Render takes one of two ways: a list of
 * layers is mixed once as an effect, while tracks of notes play instruments into a loop of fixed
 * length. Both end in RenderLayer, which adds one shaped voice to a shared buffer of doubles; only
 * the finished mix is scaled to 16 bits. The state of the noise generator passes through all
 * layers in order, so the same parameters and seed repeat the same noise.
 */
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

namespace soundsynth {
namespace {

using nlohmann::json;
// One full turn in radians. Wave phases here run from 0 to 1 and are multiplied by this only where
// a sine is taken.
constexpr double kTau = 2.0 * std::numbers::pi;

// Thrown by the readers and renderers with a message that names the parameter. Render catches it
// and turns it into its error text, so it doesn't reach the callers.
struct Failure {
    std::string what;
};

// ---- reading parameters ----

double Number(const json& j, const char* key, double fallback, const std::string& where, double lo,
              double hi) {
    // A missing key is no error. The fallback is returned without the range check, so it may lie
    // outside lo to hi.
    if (!j.contains(key)) return fallback;
    const json& v = j[key];
    if (!v.is_number()) throw Failure{where + "." + key + ": expected a number"};
    const double d = v.get<double>();
    // Written as a negated "inside" test, so that a NaN, for which every comparison is false, is
    // refused too.
    if (!(d >= lo && d <= hi))
        throw Failure{where + "." + key + ": " + std::to_string(d) + " is outside " + std::to_string(lo) +
                      " to " + std::to_string(hi)};
    return d;
}

// "A4" is 440 Hz; sharps with '#', flats with 'b'.
std::optional<double> NoteFrequency(const std::string& name) {
    // Semitones above the C of the same octave.
    static const std::map<char, int> steps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                           {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.size() < 2) return std::nullopt;
    auto step = steps.find(name[0]);
    if (step == steps.end()) return std::nullopt;
    int semitone = step->second;
    std::size_t i = 1;
    if (name[i] == '#')
        ++semitone, ++i;
    else if (name[i] == 'b')
        --semitone, ++i;
    // After the letter and an optional sign exactly one digit may follow, 0 to 8. The length is
    // tested first, so name[i] isn't read as a digit when "C#" ends early.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return std::nullopt;
    // MIDI numbering, where C4 is 60: A4 gives (4 + 1) * 12 + 9 = 69, the 440 Hz reference. A flat
    // C simply drops below its octave: Cb4 is 59, the same as B3.
    const int midi = (name[i] - '0' + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Takes a note name or a number of hertz. A written number must be 1 to 20000, so a 0 that means
// "off" can only come from the fallback, by leaving the key out.
double Frequency(const json& j, const char* key, double fallback, const std::string& where) {
    if (!j.contains(key)) return fallback;
    const json& v = j[key];
    if (v.is_string()) {
        auto f = NoteFrequency(v.get<std::string>());
        if (!f)
            throw Failure{where + "." + key + ": '" + v.get<std::string>() +
                          "' is not a note like C4 or F#5"};
        return *f;
    }
    return Number(j, key, fallback, where, 1.0, 20000.0);
}

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// The recipe for one voice: a wave, its pitch movement, an envelope and filters. An effect plays
// each of its layers once; in music a layer is an instrument, copied for each note.
struct Layer {
    Wave wave = Wave::Sine;
    double frequency = 440;  // Hz; for noise, how often a new value is drawn (0 = every sample)
    double slideTo = 0;      // Hz at the end of the slide; 0 = no slide
    double slideSeconds = 0; // 0 = over the whole layer
    double duty = 0.5;       // square: share of the period spent high
    double vibratoDepth = 0; // semitones
    double vibratoRate = 0;  // Hz
    double attack = 0.005, decay = 0.1, sustain = 0, hold = 0, release = 0.05; // seconds; sustain 0..1
    double volume = 1;
    double delay = 0;                                // seconds before the layer starts
    double lowpass = 0, lowpassTo = 0, highpass = 0; // Hz; 0 = off
    double resonance = 0.707;

    // Seconds from the layer's start to silence, without the delay. Hold and release count only
    // with a sustain level: the defaults last 0.005 + 0.1 = 0.105 s, and a sustain of 0.5 with a
    // hold of 0.2 makes it 0.355 s.
    double Length() const { return attack + decay + (sustain > 0 ? hold + release : 0.0); }
};

// Reads one layer, taking whatever is left out from base. needPitch is true for effects, where a
// tone must state its frequency, and false for instruments, which get theirs from the notes.
Layer ReadLayer(const json& j, const std::string& where, const Layer& base, bool needPitch) {
    if (!j.is_object()) throw Failure{where + ": expected an object"};
    static const std::map<std::string, Wave> waves{{"sine", Wave::Sine},
                                                   {"square", Wave::Square},
                                                   {"triangle", Wave::Triangle},
                                                   {"saw", Wave::Saw},
                                                   {"noise", Wave::Noise}};
    static const char* known[] = {"wave",         "frequency",   "slideTo",  "slideSeconds", "duty",
                                  "vibratoDepth", "vibratoRate", "attack",   "decay",        "sustain",
                                  "hold",         "release",     "volume",   "delay",        "lowpass",
                                  "lowpassTo",    "highpass",    "resonance"};
    // An unknown key is refused, so a misspelt parameter is reported instead of silently doing
    // nothing. A new parameter must be added to known as well as read below.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
            std::end(known))
            throw Failure{where + "." + it.key() + ": not a layer parameter"};
    Layer l = base;
    if (j.contains("wave")) {
        auto w = j["wave"].is_string() ? waves.find(j["wave"].get<std::string>()) : waves.end();
        if (w == waves.end()) throw Failure{where + ".wave: expected sine, square, triangle, saw or noise"};
        l.wave = w->second;
    }
    if (needPitch && l.wave != Wave::Noise && !j.contains("frequency"))
        throw Failure{where + ".frequency: a tone needs a frequency or a note"};
    if (j.contains("frequency"))
        l.frequency = Frequency(j, "frequency", l.frequency, where);
    else if (l.wave == Wave::Noise)
        l.frequency = 0; // a new noise value every sample
    l.slideTo = Frequency(j, "slideTo", l.slideTo, where);
    l.slideSeconds = Number(j, "slideSeconds", l.slideSeconds, where, 0, 30);
    l.duty = Number(j, "duty", l.duty, where, 0.01, 0.99);
    l.vibratoDepth = Number(j, "vibratoDepth", l.vibratoDepth, where, 0, 12);
    l.vibratoRate = Number(j, "vibratoRate", l.vibratoRate, where, 0, 50);
    l.attack = Number(j, "attack", l.attack, where, 0, 30);
    l.decay = Number(j, "decay", l.decay, where, 0, 30);
    l.sustain = Number(j, "sustain", l.sustain, where, 0, 1);
    l.hold = Number(j, "hold", l.hold, where, 0, 60);
    l.release = Number(j, "release", l.release, where, 0, 30);
    l.volume = Number(j, "volume", l.volume, where, 0, 4);
    l.delay = Number(j, "delay", l.delay, where, 0, 60);
    l.lowpass = Number(j, "lowpass", l.lowpass, where, 0, 20000);
    l.lowpassTo = Number(j, "lowpassTo", l.lowpassTo, where, 0, 20000);
    l.highpass = Number(j, "highpass", l.highpass, where, 0, 20000);
    l.resonance = Number(j, "resonance", l.resonance, where, 0.3, 10);
    // The ranges above rule out negative times, so this catches a length of exactly 0, which would
    // give no samples at all. A sustained layer with a hold passes even when attack and decay are
    // 0.
    if (l.Length() <= 0) throw Failure{where + ": the envelope is empty (attack + decay is 0)"};
    return l;
}

// ---- rendering ----

// Second-order filter (the usual cookbook biquad), cutoff settable per sample.
class Biquad {
public:
    // Until Set is called the coefficients pass the input through unchanged.
    Biquad(bool lowpass, double q) : lowpass_(lowpass), q_(q) {}
    void Set(double cutoff, double rate) {
        // The cutoff is held to 0.45 of the sample rate, below the half where the formulas break
        // down. At 44100 Hz that is 19845 Hz, so a cutoff of 20000 is lowered a little.
        const double w = kTau * std::min(cutoff, rate * 0.45) / rate;
        const double alpha = std::sin(w) / (2.0 * q_);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        if (lowpass_) {
            b0_ = (1.0 - c) / 2.0 / a0;
            b1_ = (1.0 - c) / a0;
        } else {
            b0_ = (1.0 + c) / 2.0 / a0;
            b1_ = -(1.0 + c) / a0;
        }
        b2_ = b0_;
        a1_ = -2.0 * c / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    // Keeps the last two inputs and outputs. The older value must be shifted before the newer one
    // is overwritten. Set leaves this memory alone, so the cutoff can move while a sound runs.
    double Run(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return y;
    }

private:
    bool lowpass_;
    double q_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Softens the jump of a square or saw wave (polyBLEP), which keeps high notes from sounding harsh.
double Blep(double t, double dt) {
    // t is the phase since the jump and dt the phase step per sample. The correction is nonzero
    // only within one sample of the jump: with dt 0.01 it is -0.25 at t 0.005 and 0.25 at t 0.995.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The loudness at t seconds into the layer. Each stage takes its own length off t before the next
// is tested, so the order matters. A stage of length 0 is skipped by its comparison and never
// divides by zero.
double Envelope(const Layer& l, double t) {
    if (t < l.attack) return t / l.attack;
    t -= l.attack;
    if (t < l.decay) {
        // An exponential fall sounds even to the ear; it reaches the sustain level at the decay's end.
        const double k = std::exp(-4.0 * t / l.decay);
        const double floor = l.sustain;
        // Shifted and rescaled so that it runs from exactly 1 to exactly 0, where the bare
        // exponential would stop at about 0.018. Halfway through the decay about 0.12 is left,
        // which with a sustain of 0.5 gives a level of 0.56.
        const double fall = (k - std::exp(-4.0)) / (1.0 - std::exp(-4.0));
        return floor + (1.0 - floor) * fall;
    }
    if (l.sustain <= 0) return 0.0;
    t -= l.decay;
    if (t < l.hold) return l.sustain;
    t -= l.hold;
    if (t < l.release) return l.sustain * (1.0 - t / l.release);
    return 0.0;
}

// Adds one layer into `out` from sample `start`, lasting `length` seconds (its envelope's own length
// when 0) at base frequency `frequency`. `noise` is the shared noise generator's state.
void RenderLayer(const Layer& l, double frequency, int rate, std::size_t start, std::vector<double>& out,
                 std::uint32_t& noise) {
    const double length = l.Length();
    // Rounded up so that the tail is covered: 0.105 s at 44100 Hz is 4630.5, so 4631 samples.
    const auto count = static_cast<std::size_t>(std::ceil(length * rate));
    // The buffer only grows, and what earlier layers put there stays.
    if (out.size() < start + count) out.resize(start + count, 0.0);
    // The filters are new for each call, so no ringing carries over from one note to the next. The
    // resonance setting shapes the lowpass only.
    Biquad lowpass(true, l.resonance), highpass(false, 0.707);
    if (l.highpass > 0) highpass.Set(l.highpass, rate);
    const double slideSeconds = l.slideSeconds > 0 ? l.slideSeconds : length;
    // A slide keeps its interval when a note moves the layer to another pitch.
    const double slideTo = l.slideTo > 0 && l.frequency > 0 ? l.slideTo * frequency / l.frequency : 0;
    // Phases are counted in periods. heldPhase starts at 1 so that the first noise sample draws a
    // value instead of holding the initial 0.
    double phase = 0, held = 0, heldPhase = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double f = frequency;
        // The slide moves by equal ratios, which the ear hears as even: halfway from 440 to 880 Hz
        // it is at about 622. The minimum of 1 keeps the final pitch once the slide is over.
        if (slideTo > 0) f = frequency * std::pow(slideTo / frequency, std::min(1.0, t / slideSeconds));
        if (l.vibratoDepth > 0 && l.vibratoRate > 0)
            f *= std::pow(2.0, l.vibratoDepth / 12.0 * std::sin(kTau * l.vibratoRate * t));
        const double dt = f / rate;
        double v = 0;
        switch (l.wave) {
        case Wave::Sine:
            v = std::sin(kTau * phase);
            break;
        case Wave::Square:
            // The rise is at phase 0 and the fall at duty. The second correction gets the phase
            // shifted so that the fall lies at 0: with a duty of 0.25, phase 0.25 becomes 0.
            v = (phase < l.duty ? 1.0 : -1.0) + Blep(phase, dt) -
                Blep(std::fmod(phase + 1.0 - l.duty, 1.0), dt);
            break;
        case Wave::Triangle:
            // Climbs from -1 to 1 in the first half and falls back in the second. There is no
            // jump, so it needs no Blep.
            v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
            break;
        case Wave::Saw:
            v = 2.0 * phase - 1.0 - Blep(phase, dt);
            break;
        case Wave::Noise:
            // At 44100 Hz a frequency of 11025 adds 0.25 per sample, so each value is held for
            // four samples. Frequency 0 adds a whole period and draws anew every time.
            heldPhase += f > 0 ? dt : 1.0;
            if (heldPhase >= 1.0) {
                heldPhase -= std::floor(heldPhase);
                // A linear congruential generator that relies on unsigned 32-bit wraparound. Its
                // low bits repeat quickly, so the next line uses the upper 24, which gives values
                // from -1 to just under 1.
                noise = noise * 1664525u + 1013904223u;
                held = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
            }
            v = held;
            break;
        }
        // The phase is summed step by step and not computed from t, so a slide or vibrato changes
        // the pitch without a jump in the wave.
        phase += dt;
        phase -= std::floor(phase);
        if (l.lowpass > 0) {
            const double cutoff =
                l.lowpassTo > 0 ? l.lowpass * std::pow(l.lowpassTo / l.lowpass, t / length) : l.lowpass;
            // New coefficients cost a sine and a cosine, so a moving cutoff is updated every 16
            // samples. Sample 0 is among them, so the filter is set before its first run.
            if (i % 16 == 0) lowpass.Set(cutoff, rate);
            v = lowpass.Run(v);
        }
        if (l.highpass > 0) v = highpass.Run(v);
        // The envelope comes after the filters, so it also fades whatever they still ring.
        out[start + i] += v * Envelope(l, t) * l.volume;
    }
}

// Mixes all layers into one buffer, which ends where the last of them does. A delay of 0.5 s at
// 44100 Hz starts a layer at sample 22050.
std::vector<double> RenderEffect(const json& p, int rate, std::uint32_t& noise) {
    if (!p.contains("layers") || !p["layers"].is_array() || p["layers"].empty())
        throw Failure{"layers: expected a list of one or more layers"};
    std::vector<double> out;
    for (std::size_t i = 0; i < p["layers"].size(); ++i) {
        const Layer l = ReadLayer(p["layers"][i], "layers[" + std::to_string(i) + "]", Layer{}, true);
        RenderLayer(l, l.frequency, rate, static_cast<std::size_t>(std::lround(l.delay * rate)), out, noise);
    }
    return out;
}

// One step of a track: the pitches that sound together and how long until the next step. A
// frequency of 0 stands for "x", the instrument's own pitch.
struct Note {
    std::vector<double> frequencies; // empty: a rest
    double beats = 1;
};

// Splits the text at white space into steps of pitch, colon and length in beats. "C4+E4:2 R:1
// x:0.5" is a chord of two beats, a rest of one and a hit of half a beat.
std::vector<Note> ReadNotes(const std::string& text, const std::string& where) {
    std::vector<Note> notes;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token == "|") continue; // bar lines, for the reader
        const auto colon = token.find(':');
        if (colon == std::string::npos) throw Failure{where + ": '" + token + "' needs a length, like C4:1"};
        Note n;
        try {
            std::size_t used = 0;
            n.beats = std::stod(token.substr(colon + 1), &used);
            // stod stops at the first character it can't use, so the count must cover all that
            // follows the colon; "1x" is refused. The throw joins stod's own exceptions in the
            // catch below, and all get the same message.
            if (used != token.size() - colon - 1 || !(n.beats > 0 && n.beats <= 64))
                throw std::invalid_argument("");
        } catch (const std::exception&) {
            throw Failure{where + ": '" + token + "' has no length in beats above 0"};
        }
        const std::string pitch = token.substr(0, colon);
        if (pitch != "R") {
            std::size_t s = 0;
            // s may equal the size, so that a trailing plus as in "C4+" yields an empty name,
            // which is refused and not ignored.
            while (s <= pitch.size()) {
                const auto plus = pitch.find('+', s);
                const std::string one =
                    pitch.substr(s, plus == std::string::npos ? std::string::npos : plus - s);
                // "x" is a hit of an instrument with its own pitch (a drum).
                if (one == "x")
                    n.frequencies.push_back(0);
                else if (auto f = NoteFrequency(one))
                    n.frequencies.push_back(*f);
                else
                    throw Failure{where + ": '" + one + "' is not a note like C4, F#5, R or x"};
                if (plus == std::string::npos) break;
                s = plus + 1;
            }
        }
        notes.push_back(n);
    }
    return notes;
}

std::vector<double> RenderMusic(const json& p, int rate, std::uint32_t& noise) {
    const double tempo = Number(p, "tempo", 120, "tempo", 20, 400);
    if (!p.contains("beats")) throw Failure{"beats: a music loop needs its length in beats"};
    const double beats = Number(p, "beats", 16, "beats", 1, 1024);
    const double beatSeconds = 60.0 / tempo;
    // The loop's exact length in samples: 16 beats at 120 per minute are 8 s, or 352800 samples at
    // 44100 Hz. The lower limits on beats and sample rate keep it above 0, which the modulo at the
    // end needs.
    const auto loop = static_cast<std::size_t>(std::lround(beats * beatSeconds * rate));
    if (!p.contains("instruments") || !p["instruments"].is_object())
        throw Failure{"instruments: expected an object of named instruments"};
    // All instruments are read before the first track, so one that no track uses must be valid
    // too.
    std::map<std::string, Layer> instruments;
    for (auto it = p["instruments"].begin(); it != p["instruments"].end(); ++it)
        instruments[it.key()] = ReadLayer(it.value(), "instruments." + it.key(), Layer{}, false);
    if (!p.contains("tracks") || !p["tracks"].is_array()) throw Failure{"tracks: expected a list"};
    std::vector<double> out(loop, 0.0);
    for (std::size_t t = 0; t < p["tracks"].size(); ++t) {
        const json& track = p["tracks"][t];
        const std::string where = "tracks[" + std::to_string(t) + "]";
        if (!track.is_object() || !track.contains("instrument") || !track["instrument"].is_string() ||
            !instruments.count(track["instrument"].get<std::string>()))
            throw Failure{where + ".instrument: expected the name of an instrument"};
        if (!track.contains("notes") || !track["notes"].is_string())
            throw Failure{where + ".notes: expected a text of notes"};
        const Layer& instrument = instruments[track["instrument"].get<std::string>()];
        const double gate = Number(track, "gate", 0.9, where, 0.05, 4);
        // A fraction is dropped: 2.7 plays the notes twice.
        const int repeat = static_cast<int>(Number(track, "repeat", 1, where, 1, 256));
        const std::vector<Note> notes = ReadNotes(track["notes"].get<std::string>(), where + ".notes");
        // Every track starts again at beat 0, so the tracks sound together.
        double at = 0; // beats
        for (int r = 0; r < repeat; ++r) {
            for (const Note& n : notes) {
                for (double f : n.frequencies) {
                    // A copy, since the hold differs from note to note. One beat at 120 with a
                    // gate of 0.9 is 0.45 s; less an attack of 0.005 and a decay of 0.1, it holds
                    // for 0.345 s.
                    Layer l = instrument;
                    // A held note keeps its sustain level for the note's length, then releases.
                    if (l.sustain > 0)
                        l.hold = std::max(0.0, n.beats * beatSeconds * gate - l.attack - l.decay);
                    const double base = f > 0 ? f : instrument.frequency;
                    RenderLayer(l, base, rate,
                                static_cast<std::size_t>(std::lround((at * beatSeconds + l.delay) * rate)),
                                out, noise);
                }
                // Moved on once per step, after all notes of a chord, so they start together. A
                // rest has no notes and only moves the time.
                at += n.beats;
            }
        }
        // The small margin allows for rounding when lengths such as 0.1 are added up. A track
        // shorter than the loop is accepted and stays silent for the rest.
        if (at > beats + 1e-9)
            throw Failure{where + ".notes: " + std::to_string(at) + " beats do not fit the loop of " +
                          std::to_string(beats)};
    }
    // What rings past the end is heard again at the start: the loop joins without a click.
    for (std::size_t i = loop; i < out.size(); ++i) out[i % loop] += out[i];
    // The tail has been folded in by now, so the cut loses nothing. A long tail wraps more than
    // once: in a loop of 1200 samples, sample 2500 is added to sample 100.
    out.resize(loop);
    return out;
}

} // namespace

// Gives nullopt with the reason in error when a parameter is bad or the result is silent. The
// presence of "tracks" alone decides between music and effect.
std::optional<Sound> Render(const json& params, std::string& error) {
    try {
        if (!params.is_object()) throw Failure{"expected an object of sound parameters"};
        Sound sound;
        sound.rate = static_cast<int>(Number(params, "sampleRate", 44100, "sampleRate", 8000, 96000));
        const double peak = Number(params, "peak", 0.7, "peak", 0.01, 1.0);
        std::uint32_t noise = static_cast<std::uint32_t>(Number(params, "seed", 1, "seed", 0, 4294967295.0));
        const bool music = params.contains("tracks");
        std::vector<double> mix =
            music ? RenderMusic(params, sound.rate, noise) : RenderEffect(params, sound.rate, noise);
        // Take out any offset (a slow filter on the mix), then bring the loudest sample to `peak`.
        double dc = 0, highest = 0;
        for (double& v : mix) {
            // dc follows the slow average of the mix at about 20 Hz, and taking it away leaves the
            // part that is heard. The loudest value is measured after that, so the scaling fits
            // what is written.
            dc += (v - dc) * (20.0 * kTau / sound.rate);
            v -= dc;
            highest = std::max(highest, std::abs(v));
        }
        // Also guards the division by highest below.
        if (highest <= 0) throw Failure{"the sound is silent"};
        // A loop gets no fade, because its end has to run on into its start.
        if (!music) {
            // The last few milliseconds fade to nothing, so the end never clicks.
            const std::size_t fade =
                std::min<std::size_t>(mix.size(), static_cast<std::size_t>(sound.rate / 200));
            // Counts back from the end: the last sample is multiplied by 0 and the gain rises
            // towards 1 over 5 ms, 220 samples at 44100 Hz.
            for (std::size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
        }
        sound.samples.reserve(mix.size());
        for (double v : mix)
            sound.samples.push_back(
                static_cast<std::int16_t>(std::lround(std::clamp(v / highest * peak, -1.0, 1.0) * 32767.0)));
        return sound;
    } catch (const Failure& f) {
        error = f.what;
        return std::nullopt;
    } catch (const json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

// Lays out a 44-byte header and then the samples. Numbers are written low byte first by shifting,
// as WAV wants them, whatever the byte order of the machine.
std::vector<std::uint8_t> WavBytes(const Sound& sound) {
    const auto data = static_cast<std::uint32_t>(sound.samples.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + data);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(s[i]));
    };
    text("RIFF");
    // The bytes that follow this field: 1000 samples are 2000 bytes of data, so 2036 here and a
    // file of 2044.
    u32(36 + data);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // one channel
    u32(static_cast<std::uint32_t>(sound.rate));
    // Bytes per second, two for each sample. The next two fields are the bytes per sample and the
    // bits per sample, so another sample format must change all three.
    u32(static_cast<std::uint32_t>(sound.rate) * 2);
    u16(2);
    u16(16);
    text("data");
    u32(data);
    for (std::int16_t s : sound.samples) u16(static_cast<std::uint16_t>(s));
    return b;
}

// Puts the sound beside its parameters: "shot.synth.json" becomes "shot.wav". A name without that
// ending loses only its last extension, so "shot.json" gives "shot.wav" too.
std::filesystem::path OutputOf(const std::filesystem::path& params) {
    std::string name = params.filename().string();
    const std::string suffix = ".synth.json";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    else
        name = params.stem().string();
    return params.parent_path() / (name + ".wav");
}

// Runs the whole way from parameter file to WAV file. On failure it returns false, with the file
// concerned at the start of error.
bool Build(const std::filesystem::path& params, const std::filesystem::path& output, std::string& error) {
    std::ifstream in(params, std::ios::binary);
    if (!in) {
        error = params.string() + ": cannot be read";
        return false;
    }
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::exception& e) {
        error = params.string() + ": not valid JSON: " + e.what();
        return false;
    }
    // Rendering is finished before any file is opened for writing, so bad parameters leave the
    // earlier sound in place.
    auto sound = Render(doc, error);
    if (!sound) {
        error = params.string() + ": " + error;
        return false;
    }
    const auto bytes = WavBytes(*sound);
    // Written beside and renamed, so a failed run never leaves half a sound in the content.
    const std::filesystem::path temp = output.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = temp.string() + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    // The stream's block has ended by now, so the file is closed before it is renamed. The
    // error_code form reports a failure without throwing.
    std::filesystem::rename(temp, output, ec);
    if (ec) {
        error = output.string() + ": cannot be written: " + ec.message();
        return false;
    }
    return true;
}

} // namespace soundsynth
