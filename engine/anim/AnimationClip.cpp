/*
 * Reads keyframed clips from JSON and works out their values at a given time. Playback first maps
 * elapsed seconds to a clip time, then samples a track there, easing between the two keys around
 * it. The readers refuse empty or unordered key lists and negative lengths, and sampling relies on
 * that order for its binary search. Each struct reader fills a local value and assigns the output
 * only once its checks have passed.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/anim/JsonMembers.h"
#include "engine/render/NamedEnum.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A new easing needs a name here as well as a case in applyEase().
template <>
struct FieldCodec<Ease> : NamedEnumCodec<Ease, 5> {
    static constexpr Names names{{{"linear", Ease::Linear}, {"in", Ease::In}, {"out", Ease::Out}, {"inOut", Ease::InOut},
                                  {"step", Ease::Step}}};
    static std::optional<std::string> read(const nlohmann::json& v, Ease& out, LoadContext&) { return NamedEnumCodec::read(v, out, names); }
};
template <>
struct FieldCodec<TrackProperty> : NamedEnumCodec<TrackProperty, 3> {
    static constexpr Names names{{{"position", TrackProperty::Position}, {"rotation", TrackProperty::Rotation},
                                  {"scale", TrackProperty::Scale}}};
    static std::optional<std::string> read(const nlohmann::json& v, TrackProperty& out, LoadContext&) {
        return NamedEnumCodec::read(v, out, names);
    }
};

float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Halfway through a segment, t = 0.5 gives 0.25 for In, 0.75 for Out and 0.5 for InOut.
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::In: return t * t;
    case Ease::Out: return 1 - (1 - t) * (1 - t);
    case Ease::InOut: return t * t * (3 - 2 * t);
    case Ease::Step: return t < 1 ? 0.0f : 1.0f;
    }
    return t;
}

Vec3 AnimationTrack::sample(float time) const {
    if (keys.empty()) return {0, 0, 0};
    // These two exits leave a time strictly between the first and last keys, so both the key found
    // below and the one before it exist.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key later than `time` ends the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& to = *next;
    const Keyframe& from = *(next - 1);
    const float span = to.time - from.time;
    // With keys at 1 s and 3 s, 1.5 s gives 0.5 / 2 = 0.25 before easing.
    const float t = span > 0 ? applyEase(to.ease, (time - from.time) / span) : 1.0f;
    return from.value + (to.value - from.value) * t;
}

float AnimationClip::clipTime(float elapsed) const {
    // A zero length would make fmod return NaN.
    if (length <= 0) return 0;
    if (!loop) return std::min(elapsed, length);
    // With length 2, 5 s elapsed gives 1 and 4 s gives 0. Negative time is held at 0 rather than
    // wrapped backwards.
    return std::fmod(std::max(elapsed, 0.0f), length);
}

using anim_data::member;
using anim_data::unknownKeys;

std::optional<std::string> FieldCodec<Keyframe>::read(const nlohmann::json& v, Keyframe& out, LoadContext& ctx) {
    if (!v.is_object()) return detail::expected("keyframe {time, value, ease}", v);
    if (auto e = unknownKeys(v, {"time", "value", "ease"})) return e;
    Keyframe key;
    if (auto e = member(v, "time", key.time, ctx, true)) return e;
    if (auto e = member(v, "value", key.value, ctx, true)) return e;
    if (auto e = member(v, "ease", key.ease, ctx)) return e;
    out = key;
    return {};
}

std::optional<std::string> FieldCodec<AnimationTrack>::read(const nlohmann::json& v, AnimationTrack& out, LoadContext& ctx) {
    if (!v.is_object()) return detail::expected("track {path, property, keys}", v);
    if (auto e = unknownKeys(v, {"path", "property", "keys"})) return e;
    AnimationTrack track;
    if (auto e = member(v, "path", track.path, ctx)) return e;
    if (auto e = member(v, "property", track.property, ctx, true)) return e;
    if (auto e = member(v, "keys", track.keys, ctx, true)) return e;
    if (track.keys.empty()) return std::string("'keys' is empty");
    // Equal times pass and make an instant jump between two values. The index in the message
    // counts from 0.
    for (size_t i = 1; i < track.keys.size(); ++i)
        if (track.keys[i].time < track.keys[i - 1].time) return "key " + std::to_string(i) + " comes before the key ahead of it";
    out = std::move(track);
    return {};
}

std::optional<std::string> FieldCodec<AnimationClip>::read(const nlohmann::json& v, AnimationClip& out, LoadContext& ctx) {
    if (!v.is_object()) return detail::expected("clip {name, length, loop, tracks}", v);
    if (auto e = unknownKeys(v, {"name", "length", "loop", "tracks"})) return e;
    AnimationClip clip;
    if (auto e = member(v, "name", clip.name, ctx, true)) return e;
    if (auto e = member(v, "length", clip.length, ctx)) return e;
    if (auto e = member(v, "loop", clip.loop, ctx)) return e;
    if (auto e = member(v, "tracks", clip.tracks, ctx)) return e;
    // Zero is accepted; clipTime() then stays at 0.
    if (clip.length < 0) return std::string("'length' is negative");
    out = std::move(clip);
    return {};
}

} // namespace engine
