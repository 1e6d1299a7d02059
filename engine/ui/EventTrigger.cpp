/*
 * Turns pointer callbacks into bindings and listener calls, while a set of finger ids remembers
 * who is pressing. Down adds an id and up removes it, both before any handler runs, so isHeld is
 * already current inside them. The held bindings run from update instead, once per frame however
 * many fingers are down.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/GameObject.h"

namespace engine {

void EventTrigger::pointerDown(const PointerEvent& e) {
    holders_.insert(e.fingerId);
    lastPointer_ = e.position;
    invokeAll(downBindings, "EventTrigger (pointer down) on '" + gameObject().path() + "'");
    for (auto& l : downListeners_) l(e);
}

void EventTrigger::pointerDrag(const PointerEvent& e) {
    lastPointer_ = e.position;
    invokeAll(dragBindings, "EventTrigger (drag) on '" + gameObject().path() + "'");
    for (auto& l : dragListeners_) l(e);
}

void EventTrigger::pointerUp(const PointerEvent& e, bool) {
    holders_.erase(e.fingerId);
    lastPointer_ = e.position;
    invokeAll(upBindings, "EventTrigger (pointer up) on '" + gameObject().path() + "'");
    for (auto& l : upListeners_) l(e);
}

void EventTrigger::update() {
    if (holders_.empty() || heldBindings.empty()) return;
    // The object's path is captured once, so a later rename does not show in this text.
    if (heldSource_.empty()) heldSource_ = "EventTrigger (held) on '" + gameObject().path() + "'";
    invokeAll(heldBindings, heldSource_);
}

void EventTrigger::registerClass(Registry& registry) {
    registry.add<EventTrigger>("EventTrigger")
        .field("pointerDown", &EventTrigger::downBindings)
        .field("drag", &EventTrigger::dragBindings)
        .field("held", &EventTrigger::heldBindings)
        .field("pointerUp", &EventTrigger::upBindings);
}

} // namespace engine
