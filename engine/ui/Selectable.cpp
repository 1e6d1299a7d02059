/*
 * Tracks which fingers hold a widget and passes their events to the subclass hooks while it is
 * interactable. refresh turns the resulting state into a tint.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"

namespace engine {

void Selectable::pointerDown(const PointerEvent& e) {
    // Recorded even while not interactable, so the set of holders stays right if that flag changes
    // during a press.
    holders_.insert(e.fingerId);
    lastPointer_ = e.position;
    if (interactable) pressed(e);
}

void Selectable::pointerDrag(const PointerEvent& e) {
    lastPointer_ = e.position;
    if (interactable) dragged(e);
}

void Selectable::pointerUp(const PointerEvent& e, bool over) {
    holders_.erase(e.fingerId);
    lastPointer_ = e.position;
    if (interactable) released(e, over);
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return getComponent<Graphic>();
}

void Selectable::refresh() {
    Graphic* g = graphic();
    if (!g) return;
    g->setTint(!interactable ? disabledColor : isHeld() ? pressedColor : normalColor);
}

} // namespace engine
