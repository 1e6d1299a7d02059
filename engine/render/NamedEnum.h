/*
 * Reads an enum from scene data by matching a name or number against a table of pairs, and turns a
 * value back into its name. The table is passed in by the caller, so the searches here hold no
 * state; an empty optional means success and a filled one carries the error text.
 */
#pragma once
#include "engine/core/FieldCodec.h"

#include <array>
#include <string>
#include <utility>

namespace engine {

// Scene data may name an enum value ("spot") or give its number. A class specialises
// FieldCodec<E> with `struct FieldCodec<E> : NamedEnumCodec<E, N> { static constexpr names = ... }`.
template <class E, size_t N>
struct NamedEnumCodec {
    using Names = std::array<std::pair<const char*, E>, N>;

    static std::string typeName(const Names& names) {
        std::string out = "one of";
        for (auto& [name, value] : names) out += std::string(" \"") + name + "\"";
        return out;
    }
    static std::optional<std::string> read(const nlohmann::json& v, E& out, const Names& names) {
        // The number is looked up rather than cast, so out never takes a value the table lacks and
        // keeps its old one on failure.
        if (v.is_number_integer()) {
            int index = v.get<int>();
            for (auto& [name, value] : names)
                if (static_cast<int>(value) == index) {
                    out = value;
                    return {};
                }
            return "no value numbered " + std::to_string(index);
        }
        if (v.is_string())
            for (auto& [name, value] : names)
                if (v.get<std::string>() == name) {
                    out = value;
                    return {};
                }
        return detail::expected(typeName(names).c_str(), v);
    }
    static const char* nameOf(E value, const Names& names) {
        for (auto& [name, candidate] : names)
            if (candidate == value) return name;
        return "?";
    }
};

} // namespace engine
