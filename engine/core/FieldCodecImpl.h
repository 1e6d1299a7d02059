/*
 * Turns strings in scene data into live object, component and asset pointers. References resolve
 * through the load context and assets through the world's store. On an error the message is
 * returned and the output keeps its old value.
 */
#pragma once
// Template bodies that need the complete World and GameObject types.
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

template <class T>
std::optional<std::string> FieldCodec<Ref<T>>::read(const nlohmann::json& v, Ref<T>& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = Ref<T>();
        return {};
    }
    if (!v.is_string()) return detail::expected("reference (object path)", v);
    const std::string reference = v.get<std::string>();
    if constexpr (std::is_same_v<T, GameObject>) {
        GameObject* target = ctx.resolveObject(reference);
        if (!target) return "dangling reference '" + reference + "'";
        out = Ref<T>(target);
    } else {
        // The lambda captures nothing, so it converts to the plain function pointer
        // resolveComponent takes. It accepts subclasses of T as well.
        Component* target = ctx.resolveComponent(reference, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
        if (!target) return "dangling reference '" + reference + "' (no " + T::kindName + " there)";
        // shared_from_this shares the existing ownership, so the component must already be held by
        // a shared_ptr.
        out = Ref<T>(std::static_pointer_cast<T>(std::dynamic_pointer_cast<T>(target->shared_from_this())));
    }
    return {};
}

template <class A>
std::optional<std::string> FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>>::read(
    const nlohmann::json& v, std::shared_ptr<A>& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return {};
    }
    if (!v.is_string()) return detail::expected("asset name", v);
    // A name not yet held makes the store ask its loader, so reading a field can load an asset.
    auto asset = ctx.world.assets().template get<A>(v.get<std::string>());
    if (!asset) return "unknown asset '" + v.get<std::string>() + "'";
    out = std::move(asset);
    return {};
}

} // namespace engine
