/*
 * Funnels pointer releases and direct calls through one click, which checks that the button is
 * usable, then runs the scene bindings before the C++ listeners.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"

namespace engine {

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    invokeAll(onClick, "Button on '" + gameObject().path() + "'");
    for (auto& listener : listeners_) listener();
}

void Button::released(const PointerEvent&, bool over) {
    if (over) click();
}

void Button::registerClass(Registry& registry) {
    auto builder = registry.add<Button>("Button");
    describeSelectable(builder);
    builder.field("onClick", &Button::onClick).op("Press", &Button::click);
}

} // namespace engine
