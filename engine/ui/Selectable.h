#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

#include <set>

namespace engine {

// The shared part of buttons, toggles and sliders: whether they respond, whether a pointer holds
// them, and the colour their target graphic shows in each state.
class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Ref<Graphic> targetGraphic; // none: the graphic on the same object

    // True while it is interactable and a pointer that went down on it is still down.
    bool isHeld() const { return interactable && !holders_.empty(); }
    // The latest position of the pointer that pressed it most recently.
    Vec2 pointerPosition() const { return lastPointer_; }

    void pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool over) override;

    // Applies the state colour to the target graphic and places parts (the UI system calls it
    // every frame before drawing).
    virtual void refresh();
    Graphic* graphic() const;

protected:
    // Called only while interactable.
    virtual void pressed(const PointerEvent&) {}
    virtual void dragged(const PointerEvent&) {}
    virtual void released(const PointerEvent&, bool over) { (void)over; }

    template <class T>
    static void describeSelectable(ClassBuilder<T>& builder);

private:
    // The UI system routes no pointer to a disabled widget: the presses it held are gone.
    void leaveSystems() final { holders_.clear(); }

    std::set<int> holders_;
    Vec2 lastPointer_{0, 0};
};

template <class T>
void Selectable::describeSelectable(ClassBuilder<T>& builder) {
    builder.template field<bool>("interactable", &T::interactable)
        .template field<Color>("normalColor", &T::normalColor)
        .template field<Color>("pressedColor", &T::pressedColor)
        .template field<Color>("disabledColor", &T::disabledColor)
        .template field<Ref<Graphic>>("targetGraphic", &T::targetGraphic);
}

} // namespace engine
