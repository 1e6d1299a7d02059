#pragma once
#include "engine/core/Component.h"

namespace engine {

class Registry;

// Marks a panel as modal: while its object is active, pointers reach only what draws with it
// or above it (its own widgets, later siblings, higher canvases); everything behind it is
// blocked, even where the panel itself does not cover the screen.
class ModalPanel : public Component {
public:
    static void registerClass(Registry& registry);
};

} // namespace engine
