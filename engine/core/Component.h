#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string>

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct ClassInfo;

// A behaviour attached to a scene object. The world calls the virtual hooks at their fixed
// moments of the frame; overriding one is how a component takes part.
class Component : public std::enable_shared_from_this<Component> {
public:
    static constexpr const char* kindName = "component";
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    // The registered class name ("GamePlay"), or "component" for unregistered classes.
    const std::string& className() const;
    const ClassInfo* classInfo() const { return info_; }
    // For the loader, before the component is attached to its object.
    void prepare(const ClassInfo* info, bool enabled) {
        info_ = info;
        enabled_ = enabled;
    }

    template <class T>
    T* getComponent() const;

    // Timed sequences. They stop when the object is deactivated or destroyed.
    uint64_t startRoutine(Routine routine, const std::string& name = {});
    // Starts a sequence registered under `name` for this class; false (and a log line) if none.
    bool startRoutine(const std::string& name);
    void stopRoutine(const std::string& name);
    void stopAllRoutines();
    bool isRoutineRunning(const std::string& name) const;

    // Delayed calls of registered operations with no argument, on game time.
    void invoke(const std::string& operation, float delaySeconds);
    void invokeRepeating(const std::string& operation, float delaySeconds, float repeatSeconds);
    void cancelInvoke(const std::string& operation);
    void cancelInvoke();
    bool isInvoking(const std::string& operation) const;

    // Engine hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onGUI() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onBecameVisible() {}
    virtual void onBecameInvisible() {}
    // Called when the object's hierarchy or parent changes (colliders rejoin their body).
    virtual void onTransformParentChanged() {}

private:
    friend class GameObject;
    friend class World;
    // The engine's own side of being enabled: joining the systems that keep a pointer to this
    // component (drawing, physics, audio, UI). The world calls joinSystems just before onEnable
    // and leaveSystems just after onDisable, including on deactivation and destruction, so a
    // subclass that overrides onEnable or onDisable without calling its base cannot leave a
    // system holding a dangling pointer. Engine classes override them (final where they can).
    virtual void joinSystems() {}
    virtual void leaveSystems() {}

    GameObject* owner_ = nullptr;
    const ClassInfo* info_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;
    bool destroyed_ = false;
};

} // namespace engine
