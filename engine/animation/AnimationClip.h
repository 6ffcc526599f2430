// Animation clips: keyed local transforms of an object and its descendants, and named events at times.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

struct VectorKey {
    float time = 0; // seconds from the clip's start, 0..length
    glm::vec3 value{0.0f};
};

struct RotationKey {
    float time = 0; // seconds from the clip's start, 0..length
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

// How a curve moves from one key to the next.
enum class KeyInterpolation {
    Linear, // straight between keys; rotations turn the short way at constant speed (slerp)
    Step,   // holds each key's value until the next key
};

// What turning from one rotation key to the next needs that does not depend on the time between them,
// worked out once when the clip is read: the far end taken the short way round, and the angle between
// the two with its sine (or, for keys too close for that, a straight blend).
struct RotationSpan {
    glm::quat to{1.0f, 0.0f, 0.0f, 0.0f};
    float angle = 0;
    float sinAngle = 0;
    bool straight = false;
};

// The keys of one animated object, named by its hierarchy path below the animated object
// ("" is the animated object itself, "Body/Arm" a descendant). A kind without keys is left alone.
struct ClipCurve {
    std::string path;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<VectorKey> position; // local position, sorted by time
    std::vector<RotationKey> rotation;
    std::vector<VectorKey> scale;
    // rotationSpans[i] turns rotation[i] into rotation[i + 1]; made by FromJson (empty otherwise).
    std::vector<RotationSpan> rotationSpans;
};

struct ClipEvent {
    float time = 0; // seconds from the clip's start, 0..length
    std::string name;
};

// One clip, read from a named resource. Immutable once loaded and shared by every player of it.
class AnimationClip {
public:
    std::string name;  // the resource name ("Animations/Walker Attack")
    float length = 0;  // seconds, > 0
    bool loop = false; // a looping clip starts again at its end; otherwise it holds its last pose
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events; // sorted by time; events at the same time keep the file's order

    // The time within the clip that a playing time (seconds since the clip started, any number of
    // cycles) shows: wrapped into [0, length) for a looping clip, held at length otherwise.
    float LocalTime(double playTime) const;

    // Values of keyed curves at a time: the end keys' values outside the keys; the later key wins at a
    // time that two keys share (a jump). Empty key lists give the identity value.
    static glm::vec3 Sample(const std::vector<VectorKey>& keys, float time, KeyInterpolation interpolation);
    static glm::quat Sample(const std::vector<RotationKey>& keys, float time, KeyInterpolation interpolation);
    // The curve's rotation at a time: what Sample gives for its keys, bit for bit, through its spans.
    static glm::quat SampleRotation(const ClipCurve& curve, float time);

    // Reads a clip document (see docs/animation-format.md). On bad input returns null and lists every
    // problem in `errors` as "source: where: what".
    static std::shared_ptr<const AnimationClip>
    FromJson(const nlohmann::json& document, std::string_view source, std::vector<std::string>& errors);

    // The clip of a named resource, read once and kept while the resource's file stays cached.
    // Null when the resource is missing or not a valid clip; *error then says why (lines joined by "\n").
    static std::shared_ptr<const AnimationClip> Load(std::string_view name, std::string* error = nullptr);
};

} // namespace engine
