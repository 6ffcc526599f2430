/*
 * Turns a JSON document into a checked animation clip and reads poses out of it at a given time.
 * Load fetches a named document and keeps its parsed result; FromJson walks the document with a
 * Reader that gathers problems instead of stopping at the first, and yields a clip only if none
 * were added. Playback first maps a playing time into the clip with LocalTime, then samples each
 * curve at that local time. Sampling relies on keys being sorted by time, which the Reader
 * ensures, and rotation sampling also uses spans that FromJson prepares last, once the keys are
 * final.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/core/VectorMath.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Collects the problems of one document; every message names the source and where in it.
class Reader {
public:
    Reader(std::string_view source, std::vector<std::string>& errors) : source_(source), errors_(errors) {}

    // An empty `where` means the document as a whole, so the message goes straight from the source
    // to the problem.
    void Error(const std::string& where, const std::string& what) {
        errors_.push_back(source_ + ": " + (where.empty() ? std::string() : where + ": ") + what);
    }
    // Counts the caller's whole list, which may hold messages from before this reader; compare two
    // counts to learn whether something new was added.
    std::size_t ErrorCount() const { return errors_.size(); }

    // A finite float, or nothing (with the error noted) for anything else.
    bool Number(const json& j, float& out, const std::string& where, const char* what) {
        if (!j.is_number()) {
            Error(where, std::string("expected ") + what);
            return false;
        }
        // JSON numbers are read as double and narrowed, so 1e39 is a valid number there but
        // infinity as a float; that is why the check follows the cast. `out` is written only on
        // success.
        const float v = static_cast<float>(j.get<double>());
        if (!std::isfinite(v)) {
            Error(where, std::string(what) + " must be finite and within float range");
            return false;
        }
        out = v;
        return true;
    }

    // Reads exactly n finite numbers and reports nothing itself, so a caller can try one shape
    // after another and note a single error when none fits. On failure `out` may be partly filled.
    bool Floats(const json& j, float* out, std::size_t n) {
        if (!j.is_array() || j.size() != n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!j[i].is_number()) return false;
            out[i] = static_cast<float>(j[i].get<double>());
            if (!std::isfinite(out[i])) return false;
        }
        return true;
    }

    // A key is [time, value]; the value is read by `value`, which says whether it was well formed.
    template <class Key, class ReadValue>
    void Keys(const json& list, std::vector<Key>& out, const std::string& where, const char* shape,
              ReadValue&& value) {
        if (!list.is_array()) {
            Error(where, std::string("expected a list of keys ") + shape);
            return;
        }
        out.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            const json& k = list[i];
            Key key;
            // The size is tested before k[1] is touched, and a bad key is reported and skipped so
            // that the remaining keys are still checked.
            if (!k.is_array() || k.size() != 2 || !value(k[1], key.value)) {
                Error(at, std::string("expected ") + shape + " with finite numbers");
                continue;
            }
            // Number has already noted the error, so this only moves on.
            if (!Number(k[0], key.time, at, "a time in seconds")) continue;
            if (key.time < 0) {
                Error(at, "a key's time cannot be negative");
                continue;
            }
            out.push_back(key);
        }
        // Files may list keys in any order. A stable sort keeps the file's order for equal times,
        // which decides the value at a jump: with keys (0, a), (1, b), (1, c) the curve runs
        // towards b and shows c from time 1 on.
        std::stable_sort(out.begin(), out.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    }

    void Curve(const json& j, ClipCurve& curve, const std::string& where) {
        if (!j.is_object()) {
            Error(where, "expected an object with \"path\" and keys");
            return;
        }
        for (const auto& [key, value] : j.items()) {
            const std::string at = where + "." + key;
            if (key == "path") {
                if (value.is_string())
                    curve.path = value.get<std::string>();
                else
                    Error(at, "expected a hierarchy path (\"\" for the animated object)");
            } else if (key == "interpolation") {
                // A value that is not a string becomes an empty mode, which matches neither name
                // and so ends in the same error.
                const std::string mode = value.is_string() ? value.get<std::string>() : std::string();
                if (mode == "linear")
                    curve.interpolation = KeyInterpolation::Linear;
                else if (mode == "step")
                    curve.interpolation = KeyInterpolation::Step;
                else
                    Error(at, "expected \"linear\" or \"step\"");
            } else if (key == "position") {
                Keys(value, curve.position, at, "[time, [x, y, z]]", [this](const json& v, glm::vec3& out) {
                    float f[3];
                    if (!Floats(v, f, 3)) return false;
                    out = {f[0], f[1], f[2]};
                    return true;
                });
            } else if (key == "rotation") {
                Keys(value, curve.rotation, at, "[time, [x, y, z] degrees or [x, y, z, w]]",
                     [this](const json& v, glm::quat& out) {
                         float f[4];
                         // The count of numbers picks the meaning: three are Euler angles in
                         // degrees, four a quaternion. Floats checks the size first, so a list of
                         // four fails here without an error and is tried again below.
                         if (Floats(v, f, 3)) {
                             out = FromEulerDegrees({f[0], f[1], f[2]});
                             return true;
                         }
                         if (!Floats(v, f, 4)) return false;
                         // The file gives x, y, z, w while this constructor takes w first, hence
                         // the shifted indices.
                         const glm::quat q(f[3], f[0], f[1], f[2]);
                         const float len = glm::length(q);
                         // A quaternion near zero length has no direction to normalize, and huge
                         // components can overflow the length to infinity. The negated comparison
                         // also turns away NaN. A list [0, 0, 0, 2] has length 2 and becomes the
                         // identity.
                         if (!(len > 1e-6f) || !std::isfinite(len)) return false;
                         out = q / len;
                         return true;
                     });
            } else if (key == "scale") {
                Keys(value, curve.scale, at, "[time, [x, y, z]] or [time, s]",
                     [this](const json& v, glm::vec3& out) {
                         // A single number scales all three axes alike: 2 becomes (2, 2, 2).
                         if (v.is_number()) {
                             const float s = static_cast<float>(v.get<double>());
                             if (!std::isfinite(s)) return false;
                             out = glm::vec3(s);
                             return true;
                         }
                         float f[3];
                         if (!Floats(v, f, 3)) return false;
                         out = {f[0], f[1], f[2]};
                         return true;
                     });
            } else {
                Error(at, "unknown key (expected path, interpolation, position, rotation or scale)");
            }
        }
        // An empty path is a valid one, so a curve's default path cannot show that the key was
        // left out; the document itself is asked.
        if (!j.contains("path")) Error(where, "missing \"path\" (\"\" for the animated object)");
    }

    void Event(const json& j, ClipEvent& event, const std::string& where) {
        if (!j.is_object()) {
            Error(where, "expected {\"time\": seconds, \"name\": text}");
            return;
        }
        for (const auto& [key, value] : j.items()) {
            const std::string at = where + "." + key;
            if (key == "time") {
                // The result can be ignored: a failed read leaves the time at 0, which passes the
                // negative check below and so brings no second error.
                Number(value, event.time, at, "a time in seconds");
            } else if (key == "name") {
                if (value.is_string() && !value.get<std::string>().empty())
                    event.name = value.get<std::string>();
                else
                    Error(at, "expected the event's name");
            } else {
                Error(at, "unknown key (expected time or name)");
            }
        }
        if (!j.contains("time")) Error(where, "missing \"time\"");
        if (!j.contains("name")) Error(where, "missing \"name\"");
        if (event.time < 0) Error(where + ".time", "an event's time cannot be negative");
    }

private:
    // The source is copied, while the errors are the caller's own list, which has to outlive the
    // reader.
    std::string source_;
    std::vector<std::string>& errors_;
};

// The float as the shortest decimal that reads back to it ("1.2", not "1.200000").
std::string Decimal(float f) {
    // The shortest form of a float needs far fewer than 32 characters, so the conversion cannot
    // run out of room. No terminator is written, hence the length taken from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    return std::string(buffer, result.ptr);
}

// The last key is the latest only because Keys has sorted the list.
template <class Key> float LastTime(const std::vector<Key>& keys) {
    return keys.empty() ? 0.0f : keys.back().time;
}

// The segment of sorted keys around `time`: index of the last key at or before it (or -1), and the
// interpolation factor towards the next key.
template <class Key> int Segment(const std::vector<Key>& keys, float time, float& factor) {
    // Finds the first key strictly after `time`; the one before it starts the segment. With keys
    // at 0, 1 and 3 and a time of 1.5, the key at 3 is found, left is 1, the width 2 and the
    // factor 0.25.
    const auto right =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    // Stays 0 before the first key and from the last key on, where there is no segment to blend;
    // callers return an end key's value there.
    factor = 0;
    if (right == keys.begin()) return -1;
    const int left = static_cast<int>(right - keys.begin()) - 1;
    if (right != keys.end()) {
        const float width = right->time - keys[left].time; // > 0: upper_bound passed every equal time
        factor = (time - keys[left].time) / width;
    }
    return left;
}

} // namespace

float AnimationClip::LocalTime(double playTime) const {
    // Also keeps a length of 0 away from fmod, which would give NaN.
    if (length <= 0 || playTime <= 0) return 0;
    if (!loop) return playTime >= length ? length : static_cast<float>(playTime);
    // Wrapped in double, so that a long playing time keeps its fraction. With a length of 1.5, a
    // playing time of 4 gives 1.
    const double wrapped = std::fmod(playTime, static_cast<double>(length));
    // Rounding can leave a hair below the length; that moment is the start of the next cycle.
    const float local = static_cast<float>(wrapped);
    return local >= length ? 0.0f : local;
}

glm::vec3 AnimationClip::Sample(const std::vector<VectorKey>& keys, float time,
                                KeyInterpolation interpolation) {
    // An empty list gives zero for positions and scales alike, since the list does not say which
    // it holds.
    if (keys.empty()) return glm::vec3(0.0f);
    float factor;
    const int i = Segment(keys, time, factor);
    if (i < 0) return keys.front().value;
    if (i + 1 >= static_cast<int>(keys.size()) || interpolation == KeyInterpolation::Step)
        return keys[i].value;
    return glm::mix(keys[i].value, keys[i + 1].value, factor);
}

namespace {

// glm::slerp in two halves: what depends on the two keys alone, and what the time adds. The same
// operations on the same values as glm's, so the same results.
RotationSpan SpanBetween(const glm::quat& from, const glm::quat& to) {
    RotationSpan span;
    span.to = to;
    // For unit quaternions this is the cosine of the angle between them. A quaternion and its
    // negative are the same rotation, so a negative cosine can be flipped: -0.5 becomes 0.5, an
    // angle of 60 degrees instead of 120.
    float cosTheta = glm::dot(from, to);
    if (cosTheta < 0.0f) { // the long way round: the far end is turned over
        span.to = -to;
        cosTheta = -cosTheta;
    }
    // Nearly equal keys have a sine close to 0, by which Turn would divide; they are marked for a
    // plain blend and keep angle and sine at 0.
    span.straight = cosTheta > 1.0f - glm::epsilon<float>();
    if (!span.straight) {
        span.angle = std::acos(cosTheta);
        span.sinAngle = std::sin(span.angle);
    }
    return span;
}

// Weighs both ends by sines, giving x at a = 0 and the span's far end at a = 1. `x` must be the
// key the span was made from, since the span stores only the far end.
glm::quat Turn(const glm::quat& x, const RotationSpan& span, float a) {
    const glm::quat& z = span.to;
    if (span.straight)
        return glm::quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a),
                         glm::mix(x.z, z.z, a));
    return (std::sin((1.0f - a) * span.angle) * x + std::sin(a * span.angle) * z) / span.sinAngle;
}

} // namespace

glm::quat AnimationClip::SampleRotation(const ClipCurve& curve, float time) {
    const std::vector<RotationKey>& keys = curve.rotation;
    // Spans fit only when there is one fewer than keys; a clip put together without FromJson has
    // none and goes through slerp instead. The test sees counts, not values, so changing a key in
    // place calls for new spans.
    if (keys.empty() || curve.rotationSpans.size() + 1 != keys.size())
        return Sample(keys, time, curve.interpolation);
    float factor;
    const int i = Segment(keys, time, factor);
    if (i < 0) return keys.front().value;
    if (i + 1 >= static_cast<int>(keys.size()) || curve.interpolation == KeyInterpolation::Step)
        return keys[i].value;
    // The straight blend can leave the result slightly shorter than 1. Sample normalizes too, and
    // both must do the same for their results to agree.
    return glm::normalize(Turn(keys[i].value, curve.rotationSpans[i], factor));
}

glm::quat AnimationClip::Sample(const std::vector<RotationKey>& keys, float time,
                                KeyInterpolation interpolation) {
    if (keys.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    float factor;
    const int i = Segment(keys, time, factor);
    if (i < 0) return keys.front().value;
    if (i + 1 >= static_cast<int>(keys.size()) || interpolation == KeyInterpolation::Step)
        return keys[i].value;
    return glm::normalize(glm::slerp(keys[i].value, keys[i + 1].value, factor));
}

std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const nlohmann::json& doc,
                                                             std::string_view source,
                                                             std::vector<std::string>& errors) {
    Reader r(source, errors);
    // The caller's list may already hold messages; only those added from here on make this clip
    // invalid.
    const std::size_t errorsBefore = r.ErrorCount();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::string(source);
    if (!doc.is_object()) {
        r.Error("", "a clip must be a JSON object with \"length\", \"curves\" and \"events\"");
        return nullptr;
    }
    bool hasLength = false;
    for (const auto& [key, value] : doc.items()) {
        if (key == "length") {
            hasLength = r.Number(value, clip->length, "length", "the clip's length in seconds");
        } else if (key == "loop") {
            if (value.is_boolean())
                clip->loop = value.get<bool>();
            else
                r.Error("loop", "expected true or false");
        } else if (key == "curves") {
            if (!value.is_array()) {
                r.Error("curves", "expected a list of curves");
                continue;
            }
            // Sized up front so that entry i of the clip matches entry i of the file, even when
            // some entries are malformed and keep their defaults.
            clip->curves.resize(value.size());
            for (std::size_t i = 0; i < value.size(); ++i)
                r.Curve(value[i], clip->curves[i], "curves[" + std::to_string(i) + "]");
        } else if (key == "events") {
            if (!value.is_array()) {
                r.Error("events", "expected a list of events");
                continue;
            }
            clip->events.resize(value.size());
            for (std::size_t i = 0; i < value.size(); ++i)
                r.Event(value[i], clip->events[i], "events[" + std::to_string(i) + "]");
        } else {
            r.Error(key, "unknown key (expected length, loop, curves or events)");
        }
    }

    // Without a length the clip lasts until its last key or event.
    float last = 0;
    // Each list is sorted by now, so its last key is its latest; events are still in file order,
    // so the next loop looks at all of them.
    for (const auto& c : clip->curves)
        last = std::max({last, LastTime(c.position), LastTime(c.rotation), LastTime(c.scale)});
    for (const auto& e : clip->events) last = std::max(last, e.time);
    if (!doc.contains("length")) clip->length = last;
    if (hasLength || !doc.contains("length")) { // a length that could not be read was reported already
        // This also catches a document without a length whose keys and events all lie at 0, or
        // that has none.
        if (!(clip->length > 0))
            r.Error("length", "a clip must last longer than 0 seconds");
        else if (last > clip->length)
            r.Error("", "a key or event at " + Decimal(last) + " s lies after the clip's end (" +
                            Decimal(clip->length) + " s)");
    }

    // Each curve is compared with the ones before it, so a pair is reported once, at its later
    // curve.
    for (std::size_t i = 0; i < clip->curves.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (clip->curves[i].path == clip->curves[j].path)
                r.Error("curves[" + std::to_string(i) + "]", "the path '" + clip->curves[i].path +
                                                                 "' already has a curve (curves[" +
                                                                 std::to_string(j) + "])");

    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    // Up to here every check has run, so the caller gets the full list of problems in one go.
    if (r.ErrorCount() != errorsBefore) return nullptr;
    for (ClipCurve& c : clip->curves) {
        // With no keys, size() - 1 would wrap around to a huge unsigned number.
        if (c.rotation.empty()) continue;
        c.rotationSpans.reserve(c.rotation.size() - 1);
        for (std::size_t k = 0; k + 1 < c.rotation.size(); ++k)
            c.rotationSpans.push_back(SpanBetween(c.rotation[k].value, c.rotation[k + 1].value));
    }
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view name, std::string* error) {
    // The parsed clip is kept beside the document it came from: when the resources' cache is cleared
    // (another content root) the next load reads the new document.
    struct Entry {
        std::shared_ptr<const json> document;
        std::shared_ptr<const AnimationClip> clip;
        std::string error;
    };
    // The transparent comparison lets find take the string_view without building a string.
    static std::map<std::string, Entry, std::less<>> cache;

    std::string why;
    // Asked on every call, even for a clip already parsed, because the document's identity tells
    // whether the cached clip is still current.
    auto doc = Resources::LoadJson(name, &why);
    if (!doc) {
        if (error) *error = why;
        return nullptr;
    }
    auto found = cache.find(name);
    if (found == cache.end()) found = cache.emplace(std::string(name), Entry{}).first;
    Entry& entry = found->second;
    // Compares pointers, not contents. The entry shares ownership of its document, so a new one
    // cannot turn up at the same address. A failed parse is kept as well: its null clip and error
    // text are returned again without parsing.
    if (entry.document != doc) {
        std::vector<std::string> errors;
        entry.document = doc;
        entry.clip = FromJson(*doc, name, errors);
        entry.error.clear();
        for (const auto& e : errors) entry.error += (entry.error.empty() ? "" : "\n") + e;
    }
    if (!entry.clip && error) *error = entry.error;
    return entry.clip;
}

} // namespace engine
