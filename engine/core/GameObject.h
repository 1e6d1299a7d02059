#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;

// A scene object: name, tag, layer, active flag, a transform, children and components.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    static constexpr const char* kindName = "scene object";
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    World& world() const { return world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool isDestroyed() const { return destroyed_; }
    bool compareTag(const std::string& t) const { return tag == t; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void setParent(GameObject* parent, bool worldPositionStays = true);
    // Child by name, or by a path of names separated by '/'; inactive children included.
    GameObject* findChild(const std::string& path) const;
    GameObject* root();
    std::string path() const;

    // An object that is destroyed or on its way out takes no new component (one log line): the
    // one returned then never runs, reads as destroyed and goes with the object.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *component;
        if (!attach(component)) keepRefused(std::move(component));
        return ref;
    }
    // The attached component, or null (and one log line) when the object is destroyed or on
    // its way out.
    Component* attach(std::shared_ptr<Component> component);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (auto* child : children_) child->getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* getComponentInParent() {
        for (GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    // False once the object is destroyed or its destruction is under way (a destroy at the end
    // of this frame, or the destroy walk itself): children and components added now would
    // outlive it.
    bool acceptsParts() const { return !destroyed_ && !destroyPending_; }
    void keepRefused(std::shared_ptr<Component> component);
    void refreshActiveInHierarchy();
    void notifyParentChanged();

    World& world_;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool destroyPending_ = false;
    bool survivesLoad_ = false;
};

template <class T>
T* Component::getComponent() const { return owner_->getComponent<T>(); }

} // namespace engine
