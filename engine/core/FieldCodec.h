#pragma once
#include "engine/core/Asset.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class World;
class GameObject;
class Component;

// Where the loader is, so every problem names file, object path and field, and references
// resolve against the objects of the same file.
class LoadContext {
public:
    LoadContext(World& world, std::string file) : world(world), file(std::move(file)) {}
    World& world;
    std::string file;
    std::string objectPath;
    std::string component;
    std::string fieldName;
    std::vector<GameObject*> roots;
    // Inside a template instance, paths that start with the template's root name resolve
    // under the instance.
    GameObject* scopeRoot = nullptr;
    std::string scopeName;
    std::vector<std::string> problems;

    // "Root/Child/Leaf" among this file's objects; inactive ones included.
    GameObject* resolveObject(const std::string& path) const;
    // "Root/Child#ClassName" or "Root/Child" (first component that `accept` takes).
    Component* resolveComponent(const std::string& reference, bool (*accept)(Component*)) const;
    void report(const std::string& message);
};

// Reads one field value from scene data. Returns an error message, or nothing on success.
template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
// A short rendering of a value for a problem line: at most a few levels and about 80
// characters, whatever the size or depth of the value.
std::string describe(const nlohmann::json& value);
// Text from the data (a key, a name) cut to a length a log line can carry.
std::string clip(const std::string& text);
std::optional<std::string> expected(const char* what, const nlohmann::json& got);
bool readNumbers(const nlohmann::json& value, float* out, size_t count);
}

// Whole numbers outside int's range are refused rather than wrapped round.
template <>
struct FieldCodec<int> {
    static std::string typeName() { return "int"; }
    static std::optional<std::string> read(const nlohmann::json& v, int& out, LoadContext&) {
        if (!v.is_number_integer()) return detail::expected("int", v);
        const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())
                                                 : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                                       v.get<int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) return detail::describe(v) + " is outside the range of an int";
        out = v.get<int>();
        return {};
    }
};
// Numbers too large for a float are refused rather than read as infinite.
template <>
struct FieldCodec<float> {
    static std::string typeName() { return "float"; }
    static std::optional<std::string> read(const nlohmann::json& v, float& out, LoadContext&) {
        if (!v.is_number()) return detail::expected("float", v);
        const float value = v.get<float>();
        if (!std::isfinite(value)) return detail::describe(v) + " is outside the range of a float";
        out = value;
        return {};
    }
};
template <>
struct FieldCodec<bool> {
    static std::string typeName() { return "bool"; }
    static std::optional<std::string> read(const nlohmann::json& v, bool& out, LoadContext&) {
        if (!v.is_boolean()) return detail::expected("bool", v);
        out = v.get<bool>();
        return {};
    }
};
template <>
struct FieldCodec<std::string> {
    static std::string typeName() { return "string"; }
    static std::optional<std::string> read(const nlohmann::json& v, std::string& out, LoadContext&) {
        if (!v.is_string()) return detail::expected("string", v);
        out = v.get<std::string>();
        return {};
    }
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string typeName() { return "enum"; }
    static std::optional<std::string> read(const nlohmann::json& v, E& out, LoadContext&) {
        if (!v.is_number_integer()) return detail::expected("enum (int)", v);
        out = static_cast<E>(v.get<int>());
        return {};
    }
};

template <int N>
struct VectorCodec {
    template <class V>
    static std::optional<std::string> read(const nlohmann::json& v, V& out, const char* name) {
        float n[N];
        if (!detail::readNumbers(v, n, N)) return detail::expected(name, v);
        for (int i = 0; i < N; ++i) out[i] = n[i];
        return {};
    }
};
template <>
struct FieldCodec<Vec2> {
    static std::string typeName() { return "vec2"; }
    static std::optional<std::string> read(const nlohmann::json& v, Vec2& out, LoadContext&) { return VectorCodec<2>::read(v, out, "[x, y]"); }
};
template <>
struct FieldCodec<Vec3> {
    static std::string typeName() { return "vec3"; }
    static std::optional<std::string> read(const nlohmann::json& v, Vec3& out, LoadContext&) { return VectorCodec<3>::read(v, out, "[x, y, z]"); }
};
template <>
struct FieldCodec<Vec4> {
    static std::string typeName() { return "vec4"; }
    static std::optional<std::string> read(const nlohmann::json& v, Vec4& out, LoadContext&) { return VectorCodec<4>::read(v, out, "[x, y, z, w]"); }
};
// Euler degrees [x, y, z].
template <>
struct FieldCodec<Quat> {
    static std::string typeName() { return "rotation"; }
    static std::optional<std::string> read(const nlohmann::json& v, Quat& out, LoadContext&) {
        float n[3];
        if (!detail::readNumbers(v, n, 3)) return detail::expected("euler angles [x, y, z]", v);
        out = eulerToQuat({n[0], n[1], n[2]});
        return {};
    }
};
// [r, g, b] or [r, g, b, a] in 0..1.
template <>
struct FieldCodec<Color> {
    static std::string typeName() { return "color"; }
    static std::optional<std::string> read(const nlohmann::json& v, Color& out, LoadContext&) {
        float n[4] = {0, 0, 0, 1};
        if (!(detail::readNumbers(v, n, 4) || detail::readNumbers(v, n, 3))) return detail::expected("color [r, g, b(, a)]", v);
        out = {n[0], n[1], n[2], n[3]};
        return {};
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string typeName() { return "list of " + FieldCodec<T>::typeName(); }
    static std::optional<std::string> read(const nlohmann::json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) return detail::expected("list", v);
        std::vector<T> items(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            if (auto error = FieldCodec<T>::read(v[i], items[i], ctx)) return "entry " + std::to_string(i) + ": " + *error;
        out = std::move(items);
        return {};
    }
};

// References: an object path, or "path#Class" for a component. null leaves the field unset.
template <class T>
struct FieldCodec<Ref<T>> {
    static std::string typeName() { return std::string("reference to ") + T::kindName; }
    static std::optional<std::string> read(const nlohmann::json& v, Ref<T>& out, LoadContext& ctx);
};

// Named assets (materials, sprites, clips): the name of an asset the world's store knows.
template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static std::string typeName() { return "asset name"; }
    static std::optional<std::string> read(const nlohmann::json& v, std::shared_ptr<A>& out, LoadContext& ctx);
};

} // namespace engine
