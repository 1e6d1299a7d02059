#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

// The class is named `time` in scene data; the file is not, to stay clear of the system header.

namespace engine {
class Registry;
class Text;
}

namespace game {

// A stand-alone countdown in game time with coloured whole seconds: green above 10, yellow
// between 10 and 5, red below 5. Below 1 s it shows "Time Up" and stops time and sound.
class time : public engine::Component {
public:
    engine::Ref<engine::Text> tme;
    float timer = 60; // seconds left

    void update() override;

    static void registerClass(engine::Registry& registry);

private:
    void show(const engine::Color& color);
};

} // namespace game
