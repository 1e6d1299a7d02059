#pragma once
#include "engine/core/Registry.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace engine {

// Runs its onClick bindings when a pointer goes down and up on it; a non-interactable button
// does nothing. C++ code can listen too, or poll isHeld() (pedals).
class Button : public Selectable {
public:
    Bindings onClick;

    void addClickListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    // What a click does; also for code that wants to press it without a pointer.
    void click();

    static void registerClass(Registry& registry);

protected:
    void released(const PointerEvent& e, bool over) override;

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace engine
