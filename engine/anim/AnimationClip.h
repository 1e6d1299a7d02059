#pragma once
#include "engine/core/FieldCodec.h"
#include "engine/core/MathTypes.h"

#include <string>
#include <vector>

namespace engine {

// How a segment between two keys runs: the key at the end of a segment names its easing.
enum class Ease { Linear, In, Out, InOut, Step };
// 0..1 progress through a segment with `ease` applied.
float applyEase(Ease ease, float t);

// The property a track drives, on the target's local transform. Rotation keys are Euler degrees
// interpolated angle by angle, so a swing of 100 degrees runs the long way if the data says so.
enum class TrackProperty { Position, Rotation, Scale };

struct Keyframe {
    float time = 0;
    Vec3 value{0, 0, 0};
    Ease ease = Ease::Linear;
};

struct AnimationTrack {
    std::string path; // child of the animated object ("Leaf", "Arm/Tip"); empty: the object itself
    TrackProperty property = TrackProperty::Position;
    std::vector<Keyframe> keys; // in time order

    // The value at `time`: the first key's before it, the last key's after it.
    Vec3 sample(float time) const;
};

// Keyframed transforms over `length` seconds; a looping clip wraps, another holds its last pose.
struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    // The clip time at `elapsed` seconds since the clip began.
    float clipTime(float elapsed) const;
};

// Scene data: {"name": "open", "length": 1.2, "loop": false, "tracks": [{"path": "Leaf",
// "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.2, "value":
// [0, 100, 0], "ease": "inOut"}]}]}. Easings: "linear", "in", "out", "inOut", "step".
template <>
struct FieldCodec<Keyframe> {
    static std::string typeName() { return "keyframe"; }
    static std::optional<std::string> read(const nlohmann::json& v, Keyframe& out, LoadContext& ctx);
};
template <>
struct FieldCodec<AnimationTrack> {
    static std::string typeName() { return "animation track"; }
    static std::optional<std::string> read(const nlohmann::json& v, AnimationTrack& out, LoadContext& ctx);
};
template <>
struct FieldCodec<AnimationClip> {
    static std::string typeName() { return "animation clip"; }
    static std::optional<std::string> read(const nlohmann::json& v, AnimationClip& out, LoadContext& ctx);
};

} // namespace engine
