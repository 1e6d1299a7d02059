#pragma once
#include "engine/core/FieldCodec.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

namespace engine::anim_data {

// Reads `key` of the object `v` into `out` when it is there; an error names the key.
template <class T>
std::optional<std::string> member(const nlohmann::json& v, const char* key, T& out, LoadContext& ctx, bool required = false) {
    auto it = v.find(key);
    if (it == v.end()) {
        if (required) return std::string("'") + key + "' is missing";
        return {};
    }
    if (auto error = FieldCodec<T>::read(*it, out, ctx)) return std::string("'") + key + "': " + *error;
    return {};
}

// A key the reader does not know is a typing error in the data, not something to skip quietly.
inline std::optional<std::string> unknownKeys(const nlohmann::json& v, std::initializer_list<const char*> known) {
    for (auto it = v.begin(); it != v.end(); ++it)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            return "unknown key '" + detail::clip(it.key()) + "'";
    return {};
}

} // namespace engine::anim_data
