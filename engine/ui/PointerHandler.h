#pragma once
#include "engine/ui/UiTypes.h"

namespace engine {

// What a widget does with pointers. The UI system finds, for a pointer that goes down, the
// topmost raycast target under it and then the first object from there upwards with an enabled
// handler; every handler on that object then receives the pointer until it goes up.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void pointerDown(const PointerEvent&) {}
    virtual void pointerDrag(const PointerEvent&) {}
    // `over`: the pointer went up above the same object it went down on (a click).
    virtual void pointerUp(const PointerEvent&, bool over) { (void)over; }
};

} // namespace engine
