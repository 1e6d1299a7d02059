#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

#include <vector>

namespace engine {

class Button;
class GameObject;

// What Escape, a phone's back key, does in a scene, set in scene data. When it goes down:
// while one of `busy` shows (a loading overlay) nothing happens; else the first of
// `panelButtons` that is showing is pressed (the close, resume or back button of the panel it
// sits on, so Escape does just what that button does); with no panel showing, `onBack` runs.
class BackKey : public Component {
public:
    std::vector<Ref<GameObject>> busy;
    std::vector<Ref<Button>> panelButtons; // topmost panel first
    Bindings onBack;

    void update() override;

    static void registerClass(Registry& registry);

private:
    void back();
};

} // namespace engine
