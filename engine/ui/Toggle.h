#pragma once
#include "engine/core/Registry.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace engine {

// An on/off switch. A click flips it. Every change, also one made from code with setIsOn, runs
// onValueChanged: a bound operation taking a bool receives the new state (the binding's own
// argument is ignored), one taking nothing is just called, other kinds get their own argument.
// checkGraphic (scene field "graphic", the check mark) is shown while on.
class Toggle : public Selectable {
public:
    Bindings onValueChanged;
    Ref<Graphic> checkGraphic;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    // Sets the state without running the handlers.
    void setIsOnWithoutNotify(bool on);
    void addListener(std::function<void(bool)> listener) { listeners_.push_back(std::move(listener)); }

    void refresh() override;
    static void registerClass(Registry& registry);

protected:
    void released(const PointerEvent& e, bool over) override;

private:
    bool isOn_ = true;
    std::vector<std::function<void(bool)>> listeners_;
};

} // namespace engine
