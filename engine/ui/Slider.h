#pragma once
#include "engine/core/Registry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiRect.h"

#include <functional>
#include <vector>

namespace engine {

// A value between minValue and maxValue, set by pressing or dragging along its rectangle (left
// is minValue) or from code. Every change runs onValueChanged: a bound operation taking a float
// receives the new value (the binding's own argument is ignored), one taking nothing is just
// called. fillRect stretches from the left to the value; handleRect sits at the value.
class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Bindings onValueChanged;
    Ref<UiRect> fillRect;
    Ref<UiRect> handleRect;

    // The value after the range and whole numbers have been applied.
    float value() const;
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0..1 along the range.
    float normalizedValue() const;
    void addListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }

    void refresh() override;
    static void registerClass(Registry& registry);

protected:
    void pressed(const PointerEvent& e) override;
    void dragged(const PointerEvent& e) override;

private:
    float constrain(float v) const;
    void setFromPointer(Vec2 position);
    float value_ = 0;
    std::vector<std::function<void(float)>> listeners_;
};

} // namespace engine
