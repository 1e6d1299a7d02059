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

// In the main menu: on creation it sets the menu's screen and writes the first-run defaults
// (once, until the store is cleared); every frame it serves the developer keys H (clear the
// store, once asked again on screen and confirmed by a second H within 2 s) and E (+14000
// coins); its operations are small generic button handlers.
class MainUtility : public engine::Component {
public:
    int startingScore = 1400;
    int xResolution = 1280;
    int yResolution = 720;
    engine::Ref<engine::Text> confirmText; // optional: where H asks for its confirmation

    static constexpr int kDeveloperCoins = 14000;
    static constexpr float kMenuAspect = 16.0f / 9.0f;
    static constexpr float kFirstRunViewDistance = 430.0f;
    static constexpr double kClearConfirmSeconds = 2.0;

    void awake() override;
    void update() override;

    void Exit();
    void SetTrue(engine::GameObject* target);
    void SetFalse(engine::GameObject* target);
    void ToggleObject(engine::GameObject* target);
    void LoadLevel(std::string name);
    void OpenURL(std::string val);

    static void registerClass(engine::Registry& registry);

private:
    void setUpDisplay();
    void writeFirstRunDefaults();
    void developerKeys();
    void clearAllKey();
    void showConfirmation(bool shown);

    double clearAskedAt_ = -1; // game time of an unanswered H, or -1
};

} // namespace game
