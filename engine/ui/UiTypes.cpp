/*
 * Reads a text anchor from scene JSON and inverts the affine map that carries widget coordinates
 * to screen pixels.
 */
#include "engine/ui/UiTypes.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Indexed by the enum's value, so the order must match TextAnchor: "MiddleCenter" sits at index 4,
// as in the enum.
constexpr const char* anchorNames[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                       "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
}

// An empty result means success; otherwise it carries the error text and `out` is left untouched.
std::optional<std::string> FieldCodec<TextAnchor, void>::read(const nlohmann::json& v, TextAnchor& out, LoadContext&) {
    if (v.is_number_integer()) {
        int n = v.get<int>();
        if (n < 0 || n > 8) return "text anchor out of range 0..8: " + v.dump();
        out = static_cast<TextAnchor>(n);
        return {};
    }
    // The match is exact and case-sensitive; a number such as 4.0 is no JSON integer and ends in
    // the error below.
    if (v.is_string())
        for (int i = 0; i < 9; ++i)
            if (v.get<std::string>() == anchorNames[i]) {
                out = static_cast<TextAnchor>(i);
                return {};
            }
    return detail::expected("text anchor (\"UpperLeft\" .. \"LowerRight\" or 0..8)", v);
}

// Solves p = L*q + o for q, giving L⁻¹*p - L⁻¹*o, so `linear` must have a nonzero determinant.
// With scale 2 and offset (10, 0) the inverse has scale 0.5 and offset (-5, 0), taking (14, 0)
// back to (2, 0).
Affine2 Affine2::inverse() const {
    glm::mat2 inv = glm::inverse(linear);
    return {inv, -(inv * offset)};
}

} // namespace engine
