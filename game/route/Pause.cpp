#include "game/route/Pause.h"

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/cargo/ItemManager.h"

#include <string>

namespace game {

void Pause::SetPause() {
    // Without a cargo run in the scene the panel still pauses; the text keeps what it showed.
    if (auto* run = world().findObjectOfType<ItemManager>()) ScoreText->text = std::to_string(run->TotalScore);
    PauseMenu->setActive(true);
    world().time().setTimeScale(0);
}

void Pause::Resume() {
    world().time().setTimeScale(1);
    PauseMenu->setActive(false);
}

// Both restore the time scale first, so they work from a paused panel.
void Pause::Retry() {
    world().time().setTimeScale(1);
    world().loadScene(world().activeSceneName());
}

void Pause::Exit(const std::string& scene) {
    world().time().setTimeScale(1);
    world().loadScene(scene);
}

void Pause::Back() {
    if (PauseMenu->activeSelf()) Resume();
    else SetPause();
}

void Pause::registerClass(engine::Registry& registry) {
    registry.add<Pause>("Pause")
        .field("PauseMenu", &Pause::PauseMenu)
        .field("ScoreText", &Pause::ScoreText)
        .op("SetPause", &Pause::SetPause)
        .op("Resume", &Pause::Resume)
        .op("Retry", &Pause::Retry)
        .op("Exit", &Pause::Exit)
        .op("Back", &Pause::Back);
}

} // namespace game
