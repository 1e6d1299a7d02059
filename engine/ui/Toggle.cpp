/*
 * Keeps an on/off state and its check mark in step and tells scene bindings, then code listeners,
 * about changes. Clicks go through setIsOn, so they notify just as a call from code does.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/ui/ChangeHandlers.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    // The state is stored before the handlers run, so one that sets the same value again stops
    // here.
    if (on == isOn_) return;
    isOn_ = on;
    if (Graphic* check = checkGraphic.get()) check->setShown(isOn_);
    invokeChangeBindings(onValueChanged, ArgKind::Bool, OpArg(on), "Toggle on '" + gameObject().path() + "'");
    for (auto& listener : listeners_) listener(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (Graphic* check = checkGraphic.get()) check->setShown(isOn_);
}

void Toggle::released(const PointerEvent&, bool over) {
    if (over && isActiveAndEnabled()) setIsOn(!isOn_);
}

void Toggle::refresh() {
    Selectable::refresh();
    // The registry writes isOn_ directly, past the setters, so the mark is matched to it here.
    if (Graphic* check = checkGraphic.get()) check->setShown(isOn_);
}

void Toggle::registerClass(Registry& registry) {
    auto builder = registry.add<Toggle>("Toggle");
    describeSelectable(builder);
    builder.field("isOn", &Toggle::isOn_)
        .field("onValueChanged", &Toggle::onValueChanged)
        .field("graphic", &Toggle::checkGraphic)
        .op("SetIsOn", &Toggle::setIsOn);
}

} // namespace engine
