#pragma once
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/ui/PointerHandler.h"

#include <functional>
#include <set>
#include <vector>

namespace engine {

// Raw pointer events of a widget: down, drag (every frame the pointer moved while down), held
// (every frame while at least one pointer is down on it, moving or not) and up. Scene data binds
// operations; C++ code adds listeners that also get the pointer position.
class EventTrigger : public Component, public PointerHandler {
public:
    // Scene fields "pointerDown", "drag", "held" and "pointerUp".
    Bindings downBindings;
    Bindings dragBindings;
    Bindings heldBindings; // a steering arrow pressed with a still finger keeps steering
    Bindings upBindings;

    using Listener = std::function<void(const PointerEvent&)>;
    void onDown(Listener l) { downListeners_.push_back(std::move(l)); }
    void onDrag(Listener l) { dragListeners_.push_back(std::move(l)); }
    void onUp(Listener l) { upListeners_.push_back(std::move(l)); }

    bool isHeld() const { return !holders_.empty(); }
    Vec2 pointerPosition() const { return lastPointer_; }

    void pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool over) override;
    void update() override;

    static void registerClass(Registry& registry);

private:
    // The UI system routes no pointer to a disabled trigger: the presses it held are gone.
    void leaveSystems() final { holders_.clear(); }

    std::vector<Listener> downListeners_, dragListeners_, upListeners_;
    std::set<int> holders_;
    Vec2 lastPointer_{0, 0};
    std::string heldSource_; // built on the first held frame, so a held frame allocates nothing
};

} // namespace engine
