/*
 * Keeps the links between a scene object, its parent and its children, and the effective active
 * flag that follows from them. A change of the object's own flag or of its parent goes through
 * refreshActiveInHierarchy, which updates the subtree and tells the world. Components enter
 * through attach, or through keepRefused when attach turns them down. Lookups by path walk down
 * the child lists, while root and path walk up the parent links.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(World& world, std::string objectName) : name(std::move(objectName)), world_(world), transform_(*this) {}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    refreshActiveInHierarchy();
}

void GameObject::refreshActiveInHierarchy() {
    // Own flag and parent's result combined: switching on a child of an inactive parent leaves
    // this false, so the world hears nothing until the parent is switched on.
    bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    world_.activationChanged(*this, now);
    // A child may be re-parented or destroyed by a callback: walk a copy.
    auto children = children_;
    for (auto* child : children)
        if (!child->destroyed_) child->refreshActiveInHierarchy();
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    // Read before the links change, so the pose is still the one under the old parent.
    Vec3 position = transform_.position();
    Quat rotation = transform_.rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        transform_.setPosition(position);
        transform_.setRotation(rotation);
    }
    refreshActiveInHierarchy();
    notifyParentChanged();
}

void GameObject::notifyParentChanged() {
    for (auto& c : components_)
        if (!c->isDestroyed()) world_.safeCall(*c, "parent change", [&] { c->onTransformParentChanged(); });
    auto children = children_;
    for (auto* child : children) child->notifyParentChanged();
}

GameObject* GameObject::findChild(const std::string& path) const {
    const GameObject* at = this;
    size_t begin = 0;
    while (begin <= path.size()) {
        // "a/b" gives "a", then "b". The first live child with a matching name is taken, with no
        // return to a later namesake if the rest fails.
        size_t end = path.find('/', begin);
        std::string part = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        const GameObject* next = nullptr;
        for (auto* child : at->children_)
            if (!child->destroyed_ && child->name == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return const_cast<GameObject*>(at);
}

GameObject* GameObject::root() {
    GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name : name;
}

Component* GameObject::attach(std::shared_ptr<Component> component) {
    // Filled in before the refusal check, so a refused component has its class info too.
    if (!component->info_) component->info_ = world_.registry().find(typeid(*component));
    if (!acceptsParts()) {
        Log::error("cannot add " + component->className() + " to '" + path() + "': the object is destroyed");
        return nullptr;
    }
    component->owner_ = this;
    components_.push_back(component);
    world_.componentAttached(component);
    return component.get();
}

void GameObject::keepRefused(std::shared_ptr<Component> component) {
    component->owner_ = this;
    // Marked destroyed so getComponent skips it, yet held in the list so the reference
    // addComponent returns stays valid.
    component->destroyed_ = true;
    components_.push_back(std::move(component));
}

} // namespace engine
