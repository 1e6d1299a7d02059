/*
 * Looks up registered component classes and turns names in scene data into live objects,
 * components and operation calls. While loading, FieldCodec<Binding>::read resolves the target
 * through LoadContext, checks the argument against the operation's kind and fills a Binding.
 * Later, Binding::invoke hands that to invokeOperation, which finds the operation by name and runs
 * it through the world's safeCall. Readers return an empty optional on success and the error text
 * otherwise.
 */
#include "engine/core/Registry.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <cstdio>

namespace engine {

const char* argKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Bool: return "bool";
    case ArgKind::Object: return "object";
    }
    return "?";
}

// The pointer leads into the `fields` vector, so registering another field on the class may
// invalidate it.
const FieldInfo* ClassInfo::field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::op(const std::string& n) const {
    auto it = ops.find(n);
    return it == ops.end() ? nullptr : &it->second;
}

const RoutineInfo* ClassInfo::routine(const std::string& n) const {
    auto it = routines.find(n);
    return it == routines.end() ? nullptr : &it->second;
}

const ClassInfo* Registry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

// Matches the exact type only: a class derived from a registered one is not found unless it is
// registered itself.
const ClassInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::string formatLimit(double value) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 20000 prints as "20000", 0.5 as
    // "0.5" and 1000000 as "1e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    for (auto& [name, info] : byName_) out.push_back(name);
    return out;
}

// ---------------------------------------------------------------- loading helpers

namespace detail {
namespace {
constexpr size_t kDescribeLength = 80;
constexpr int kDescribeDepth = 3;

std::string dumpScalar(const nlohmann::json& value) {
    // Replace rather than throw: a string cut short may end inside a character.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Stops adding once the text passes the limit, so a huge value is not dumped whole for one log
// line. The last piece may overshoot, and describe makes the final cut. Nesting ends after three
// levels: [[[[1]]]] becomes [[[[...]]]].
void appendClipped(const nlohmann::json& value, std::string& out, int depthLeft) {
    if (out.size() > kDescribeLength) return;
    if (value.is_string()) {
        out += dumpScalar(nlohmann::json(clip(value.get_ref<const std::string&>())));
        return;
    }
    if (!value.is_structured()) {
        out += dumpScalar(value);
        return;
    }
    const bool isObject = value.is_object();
    if (depthLeft == 0) {
        out += isObject ? "{...}" : "[...]";
        return;
    }
    out += isObject ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end() && out.size() <= kDescribeLength; ++it) {
        if (!first) out += ", ";
        first = false;
        if (isObject) out += dumpScalar(nlohmann::json(clip(it.key()))) + ": ";
        appendClipped(*it, out, depthLeft - 1);
    }
    out += isObject ? '}' : ']';
}
} // namespace

std::string describe(const nlohmann::json& value) {
    std::string out;
    appendClipped(value, out, kDescribeDepth);
    // 77 bytes plus the three dots make exactly 80.
    if (out.size() > kDescribeLength) out = out.substr(0, kDescribeLength - 3) + "...";
    return out;
}

std::string clip(const std::string& text) { return text.size() <= kDescribeLength ? text : text.substr(0, kDescribeLength - 3) + "..."; }

std::optional<std::string> expected(const char* what, const nlohmann::json& got) {
    return std::string("wrong type: expected ") + what + ", got " + describe(got);
}

// Needs exactly `count` numbers. It writes as it goes, so after a false result `out` may be partly
// filled: [1, "x", 2] leaves the 1 in out[0].
bool readNumbers(const nlohmann::json& value, float* out, size_t count) {
    if (!value.is_array() || value.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) return false;
        out[i] = value[i].get<float>();
    }
    return true;
}
} // namespace detail

GameObject* LoadContext::resolveObject(const std::string& path) const {
    if (path.empty()) return nullptr;
    // "Menu/Panel/Ok" splits into "Menu", which picks the starting object, and "Panel/Ok", which
    // findChild follows from there.
    std::string first = path.substr(0, path.find('/'));
    std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
    auto descend = [&](GameObject* root) -> GameObject* { return rest.empty() ? root : root->findChild(rest); };
    // The scope is tried first, under scopeName rather than the object's own name. If the rest of
    // the path is not found in it, the search falls through to the roots.
    if (scopeRoot && first == scopeName)
        if (GameObject* found = descend(scopeRoot)) return found;
    // Roots may share a name, so one that lacks the rest of the path does not end the search.
    for (GameObject* root : roots)
        if (root->name == first)
            if (GameObject* found = descend(root)) return found;
    return nullptr;
}

Component* LoadContext::resolveComponent(const std::string& reference, bool (*accept)(Component*)) const {
    auto hash = reference.find('#');
    // Without a '#', substr takes the whole reference as the path, the class name stays empty and
    // `accept` alone decides which component is taken.
    GameObject* object = resolveObject(reference.substr(0, hash));
    if (!object) return nullptr;
    std::string className = hash == std::string::npos ? "" : reference.substr(hash + 1);
    for (auto& c : object->components()) {
        if (!className.empty() && c->className() != className) continue;
        if (accept(c.get())) return c.get();
    }
    return nullptr;
}

void LoadContext::report(const std::string& message) {
    std::string line = file + ": " + objectPath + ": " + component + "." + fieldName + ": " + message;
    Log::error(line);
    // Kept as well as logged, so the caller can go through the problems after loading.
    problems.push_back(line);
}

// ---------------------------------------------------------------- bindings

bool invokeOperation(Component& target, const std::string& op, const OpArg& arg, const std::string& source) {
    // A component without class info is treated like one that lacks the operation.
    const OpInfo* info = target.classInfo() ? target.classInfo()->op(op) : nullptr;
    if (!info) {
        Log::error(source + ": " + target.className() + " on '" + target.gameObject().path() + "' has no operation '" + op + "'");
        return false;
    }
    // True means the operation was found and handed to safeCall, not that it ran to its end.
    target.world().safeCall(target, op.c_str(), [&] { info->call(target, arg); });
    return true;
}

void Binding::invoke(const std::string& source) const {
    Component* c = target.get();
    if (!c) {
        Log::error(source + ": the target of '" + op + "' is not set or was destroyed");
        return;
    }
    // The raw pointer in `arg` may outlive its object, so the call takes the pointer from
    // objectArg, which gives null once the object is destroyed.
    if (std::holds_alternative<GameObject*>(arg)) invokeOperation(*c, op, OpArg(objectArg.get()), source);
    else invokeOperation(*c, op, arg, source);
}

void invokeAll(const Bindings& bindings, const std::string& source) {
    for (auto& b : bindings) b.invoke(source);
}

std::optional<std::string> FieldCodec<Binding>::read(const nlohmann::json& v, Binding& out, LoadContext& ctx) {
    // {"target": "Path#Class", "op": "Name", "arg": value}. A missing argument reads as the type's
    // zero value: toggles and sliders pass their own value at call time.
    if (!v.is_object() || !v.contains("target") || !v.contains("op") || !v["target"].is_string() || !v["op"].is_string())
        return detail::expected("binding {\"target\", \"op\", \"arg\"}", v);
    std::string reference = v["target"].get<std::string>();
    std::string op = v["op"].get<std::string>();
    // resolveComponent takes a plain function pointer, so the lambda cannot capture `op` and reads
    // it from here instead. Being thread_local, it is not shared between threads that load at the
    // same time.
    static thread_local std::string wantedOp;
    wantedOp = op;
    Component* target = ctx.resolveComponent(reference, [](Component* c) {
        // Components without the operation are passed over, so a reference with no class picks the
        // first one on the object that has it.
        return c->classInfo() && c->classInfo()->op(wantedOp) != nullptr;
    });
    if (!target) return "dangling binding: no component with operation '" + op + "' at '" + reference + "'";
    const OpInfo* info = target->classInfo()->op(op);
    // A missing argument and an explicit null are handled alike from here on.
    const nlohmann::json arg = v.contains("arg") ? v["arg"] : nlohmann::json();
    OpArg value;
    // The alternative stored in `value` must be the one the registered call takes out with
    // std::get, which throws on any other. With None the variant stays empty and a given argument
    // is ignored.
    switch (info->arg) {
    case ArgKind::None: break;
    case ArgKind::Int:
        // 3.0 is refused here because JSON holds it as a float, while a Float operation accepts
        // both 3 and 3.0.
        if (!arg.is_null() && !arg.is_number_integer()) return "binding '" + op + "': argument must be an int";
        value = arg.is_null() ? 0 : arg.get<int>();
        break;
    case ArgKind::Float:
        if (!arg.is_null() && !arg.is_number()) return "binding '" + op + "': argument must be a float";
        value = arg.is_null() ? 0.0f : arg.get<float>();
        break;
    case ArgKind::String:
        if (!arg.is_null() && !arg.is_string()) return "binding '" + op + "': argument must be a string";
        value = arg.is_null() ? std::string() : arg.get<std::string>();
        break;
    case ArgKind::Bool:
        if (!arg.is_null() && !arg.is_boolean()) return "binding '" + op + "': argument must be a bool";
        value = arg.is_null() ? false : arg.get<bool>();
        break;
    case ArgKind::Object: {
        GameObject* object = arg.is_string() ? ctx.resolveObject(arg.get<std::string>()) : nullptr;
        // Null is a valid "no object", but a path that leads nowhere, or a value that is not a
        // string, is an error.
        if (!arg.is_null() && !object) return "binding '" + op + "': argument object " + detail::describe(arg) + " not found";
        value = object;
        break;
    }
    }
    // `out` is written only after every check has passed, so a failed read leaves it as it was.
    out.target = Ref<Component>(target);
    out.op = op;
    out.arg = value;
    if (info->arg == ArgKind::Object) out.objectArg = std::get<GameObject*>(value);
    return {};
}

} // namespace engine
