/*
 * Keeps a slider's value in range, sets it from pointers or code, and moves its parts to match. A
 * pointer position becomes a fraction of the rectangle and then a value for setValue, which runs
 * the bindings first and the listeners second. refresh writes the current fraction into the
 * anchors of the fill and the handle.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/ChangeHandlers.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::constrain(float v) const {
    // std::clamp needs its low end first, and sorting the two allows a slider whose minValue is
    // the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const { return constrain(value_); }

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Both differences change sign together when the range runs backwards: from 10 to 0, a value
    // of 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setValue(float v) {
    float before = value();
    value_ = constrain(v);
    // Constrained values are compared, so with wholeNumbers a move from 3 to 3.2 notifies nobody.
    if (value_ == before) return;
    invokeChangeBindings(onValueChanged, ArgKind::Float, OpArg(value_), "Slider on '" + gameObject().path() + "'");
    for (auto& listener : listeners_) listener(value_);
}

void Slider::setValueWithoutNotify(float v) { value_ = constrain(v); }

void Slider::setFromPointer(Vec2 position) {
    auto* ui = world().system<UiSystem>();
    auto layout = ui ? ui->layoutOf(gameObject()) : std::nullopt;
    if (!layout || layout->rect.width <= 0) return;
    // Undoes the layout's toScreen transform, so the position can be compared with layout->rect.
    Vec2 local = layout->toScreen.inverse().apply(position);
    float t = std::clamp((local.x - layout->rect.x) / layout->rect.width, 0.0f, 1.0f);
    // In a range of 0 to 10, a press 50 into a width of 200 gives t = 0.25 and the value 2.5.
    setValue(minValue + t * (maxValue - minValue));
}

void Slider::pressed(const PointerEvent& e) { setFromPointer(e.position); }
void Slider::dragged(const PointerEvent& e) { setFromPointer(e.position); }

void Slider::refresh() {
    Selectable::refresh();
    float t = normalizedValue();
    if (UiRect* fill = fillRect.get()) fill->anchorMax.x = t;
    if (UiRect* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

void Slider::registerClass(Registry& registry) {
    auto builder = registry.add<Slider>("Slider");
    describeSelectable(builder);
    // The value field is bound to the raw member and bypasses setValue; value() applies the range
    // again on each read.
    builder.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", &Slider::value_)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .op("SetValue", &Slider::setValue);
}

} // namespace engine
