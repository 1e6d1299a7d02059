#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class GameObject;
class Registry;
class Text;
}

namespace game {

// The cargo run's pause panel: shows the coin balance, stops and restarts game time, retries
// or leaves. It changes only the time scale, never the master volume.
class Pause : public engine::Component {
public:
    engine::Ref<engine::GameObject> PauseMenu;
    engine::Ref<engine::Text> ScoreText;

    // Buttons.
    void SetPause();
    void Resume();
    void Retry();
    void Exit(const std::string& scene);
    // Escape, a phone's back key: closes the pause panel when it shows, else pauses.
    void Back();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
