/*
 * Passes a component's requests on to its world, which holds the running routines and delayed
 * calls. The component keeps only its own flags, and changes to them reach the hooks through the
 * world. Nearly everything here goes through owner_, which is null until the component is
 * attached, so these calls are not for constructors.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

const std::string& Component::className() const {
    static const std::string unregistered = "component";
    return info_ ? info_->name : unregistered;
}

bool Component::isActiveAndEnabled() const { return !destroyed_ && enabled_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    // Under an inactive object only the flag changes, and no hook is delivered now.
    if (!owner_->activeInHierarchy()) return;
    if (enabled) world().awakeAndEnable(*this);
    else world().deliverDisable(*this);
}

uint64_t Component::startRoutine(Routine routine, const std::string& name) {
    return world().startRoutine(*this, std::move(routine), name);
}

// Looks the name up in the registered class, so an unregistered component has no named sequences
// and gets the log line.
bool Component::startRoutine(const std::string& name) {
    const RoutineInfo* info = info_ ? info_->routine(name) : nullptr;
    if (!info) {
        Log::error("no sequence '" + name + "' on " + className() + " of '" + owner_->path() + "'");
        return false;
    }
    // An id of 0 from the world means that nothing was started.
    return world().startRoutine(*this, info->make(*this), name) != 0;
}

// A null name in place of a pointer selects all routines, and cancelInvokes below follows the same
// convention.
void Component::stopRoutine(const std::string& name) { world().stopRoutines(*this, &name); }
void Component::stopAllRoutines() { world().stopRoutines(*this, nullptr); }
bool Component::isRoutineRunning(const std::string& name) const { return world().isRoutineRunning(*this, name); }

// A repeat interval of 0 stands for a single call.
void Component::invoke(const std::string& operation, float delaySeconds) { world().addInvoke(*this, operation, delaySeconds, 0); }
void Component::invokeRepeating(const std::string& operation, float delaySeconds, float repeatSeconds) {
    world().addInvoke(*this, operation, delaySeconds, repeatSeconds);
}
void Component::cancelInvoke(const std::string& operation) { world().cancelInvokes(*this, &operation); }
void Component::cancelInvoke() { world().cancelInvokes(*this, nullptr); }
bool Component::isInvoking(const std::string& operation) const { return world().isInvoking(*this, operation); }

} // namespace engine
