#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Routine.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine {

class GameObject;

// The argument a UI binding or a delayed call passes to an operation.
using OpArg = std::variant<std::monostate, int, float, std::string, bool, GameObject*>;
enum class ArgKind { None, Int, Float, String, Bool, Object };
const char* argKindName(ArgKind kind);

struct FieldInfo {
    std::string name;
    std::string typeName; // with its limits, when it has any: "float in [0, 20000]"
    std::function<std::optional<std::string>(Component&, const nlohmann::json&, LoadContext&)> read;
    // For a field with limits: brings a value read outside them back inside and says so.
    std::function<std::optional<std::string>(Component&)> clamp;
};

// The values a number field may take; the loader clamps what lies outside (NaN to the minimum).
template <class M>
struct FieldLimits {
    M min;
    M max;
};
std::string formatLimit(double value);

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

struct RoutineInfo {
    std::string name;
    std::function<Routine(Component&)> make;
};

// What scene data may do with one component class: create it, set its fields, call its
// operations and start its sequences by name.
// The per-frame hooks a class overrides; the world only calls those.
enum FrameHook : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kGuiHook = 8, kAllFrameHooks = 15 };

template <class T>
constexpr uint8_t frameHooksOf() {
    // Naming a hook through T gives a member of Component unless T or a base between overrides it.
    using Plain = void (Component::*)();
    return (std::is_same_v<decltype(&T::fixedUpdate), Plain> ? 0 : kFixedUpdateHook) |
           (std::is_same_v<decltype(&T::update), Plain> ? 0 : kUpdateHook) |
           (std::is_same_v<decltype(&T::lateUpdate), Plain> ? 0 : kLateUpdateHook) |
           (std::is_same_v<decltype(&T::onGUI), Plain> ? 0 : kGuiHook);
}

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    uint8_t frameHooks = kAllFrameHooks;
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::map<std::string, OpInfo> ops;
    std::map<std::string, RoutineInfo> routines;

    const FieldInfo* field(const std::string& n) const;
    const OpInfo* op(const std::string& n) const;
    const RoutineInfo* routine(const std::string& n) const;
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // `B` is T or one of its bases, so inherited fields register on the derived class.
    template <class M, class B>
    ClassBuilder& field(const std::string& name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>, "the field must belong to the class or a base");
        info_.fields.push_back({name, FieldCodec<M>::typeName(),
            [member](Component& c, const nlohmann::json& value, LoadContext& ctx) {
                return FieldCodec<M>::read(value, static_cast<T&>(c).*member, ctx);
            }, {}});
        return *this;
    }
    // A number field whose values the loader keeps within `limits`, for values that would
    // otherwise run away with the memory or the frame time.
    template <class M, class B>
    ClassBuilder& field(const std::string& name, M B::*member, FieldLimits<M> limits) {
        static_assert(std::is_arithmetic_v<M>, "limits apply to number fields");
        field(name, member);
        FieldInfo& info = info_.fields.back();
        info.typeName += " in [" + formatLimit(limits.min) + ", " + formatLimit(limits.max) + "]";
        info.clamp = [member, limits](Component& c) -> std::optional<std::string> {
            M& value = static_cast<T&>(c).*member;
            if (value >= limits.min && value <= limits.max) return {};
            const M clamped = value > limits.max ? limits.max : limits.min;
            std::string message = formatLimit(double(value)) + " is outside [" + formatLimit(limits.min) + ", " +
                                  formatLimit(limits.max) + "]; clamped to " + formatLimit(clamped);
            value = clamped;
            return message;
        };
        return *this;
    }
    template <class B>
    ClassBuilder& op(const std::string& name, void (B::*method)()) {
        return add(name, ArgKind::None, [method](Component& c, const OpArg&) { (static_cast<T&>(c).*method)(); });
    }
    template <class B>
    ClassBuilder& op(const std::string& name, void (B::*method)(int)) {
        return add(name, ArgKind::Int, [method](Component& c, const OpArg& a) { (static_cast<T&>(c).*method)(std::get<int>(a)); });
    }
    template <class B>
    ClassBuilder& op(const std::string& name, void (B::*method)(float)) {
        return add(name, ArgKind::Float, [method](Component& c, const OpArg& a) { (static_cast<T&>(c).*method)(std::get<float>(a)); });
    }
    template <class B>
    ClassBuilder& op(const std::string& name, void (B::*method)(bool)) {
        return add(name, ArgKind::Bool, [method](Component& c, const OpArg& a) { (static_cast<T&>(c).*method)(std::get<bool>(a)); });
    }
    template <class B>
    ClassBuilder& op(const std::string& name, void (B::*method)(std::string)) {
        return add(name, ArgKind::String, [method](Component& c, const OpArg& a) { (static_cast<T&>(c).*method)(std::get<std::string>(a)); });
    }
    template <class B>
    ClassBuilder& op(const std::string& name, void (B::*method)(const std::string&)) {
        return add(name, ArgKind::String, [method](Component& c, const OpArg& a) { (static_cast<T&>(c).*method)(std::get<std::string>(a)); });
    }
    template <class B>
    ClassBuilder& op(const std::string& name, void (B::*method)(GameObject*)) {
        return add(name, ArgKind::Object, [method](Component& c, const OpArg& a) { (static_cast<T&>(c).*method)(std::get<GameObject*>(a)); });
    }
    template <class B>
    ClassBuilder& routine(const std::string& name, Routine (B::*method)()) {
        info_.routines[name] = {name, [method](Component& c) { return (static_cast<T&>(c).*method)(); }};
        return *this;
    }

private:
    ClassBuilder& add(const std::string& name, ArgKind kind, std::function<void(Component&, const OpArg&)> call) {
        info_.ops[name] = {name, kind, std::move(call)};
        return *this;
    }
    ClassInfo& info_;
};

class Registry {
public:
    template <class T>
    ClassBuilder<T> add(const std::string& name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        info->type = typeid(T);
        info->frameHooks = frameHooksOf<T>();
        if constexpr (std::is_default_constructible_v<T>)
            info->create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
        ClassInfo& ref = *info;
        byType_[info->type] = info.get();
        byName_[name] = std::move(info);
        return ClassBuilder<T>(ref);
    }
    const ClassInfo* find(const std::string& name) const;
    const ClassInfo* find(std::type_index type) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::unique_ptr<ClassInfo>> byName_;
    std::map<std::type_index, ClassInfo*> byType_;
};

// A UI event bound in scene data to an operation of a component, with its argument.
struct Binding {
    Ref<Component> target;
    std::string op;
    OpArg arg;
    Ref<GameObject> objectArg; // for operations taking a scene object; read at call time
    // Calls the operation; a missing target or operation logs one line and does nothing.
    void invoke(const std::string& source) const;
};
using Bindings = std::vector<Binding>;
void invokeAll(const Bindings& bindings, const std::string& source);

// Invokes a registered operation by name with an argument (argument kind must match).
bool invokeOperation(Component& target, const std::string& op, const OpArg& arg, const std::string& source);

template <>
struct FieldCodec<Binding> {
    static std::string typeName() { return "binding"; }
    static std::optional<std::string> read(const nlohmann::json& value, Binding& out, LoadContext& ctx);
};

} // namespace engine
