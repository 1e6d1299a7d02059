#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Button;
class GameObject;
class Registry;
}

namespace game {

// The route level menu: opens the levels whose unlock key holds "unlocked", stores the chosen
// level under "Levels" and starts the play scene behind the loading overlay and an advert.
// It is entered from a play scene that may have stopped time and sound, so it restores both.
class LevelSelection : public engine::Component {
public:
    // Both lists cover levels 2 to 12 in order: entry 0 is level 2. Level 1 is always open.
    std::vector<engine::Ref<engine::GameObject>> locks;
    engine::Ref<engine::GameObject> load;
    std::vector<engine::Ref<engine::Button>> levelButtons;
    // Optional: a completed mark on each level's tile, levels 1 to 12 in order (entry 0 is level 1).
    std::vector<engine::Ref<engine::GameObject>> doneMarks;

    static constexpr int kFirstLockedLevel = 2;
    static constexpr int kLastLevel = 12;

    void start() override;
    // The level buttons, Level<1> ... Level<12> (registered as "Level1" ... "Level12").
    template <int N>
    void Level() { chooseLevel(N); }
    void chooseLevel(int level);
    void Loading_Ads();
    void Loading_Screen();
    void Back();
    void FullscreenAd();

    static void registerClass(engine::Registry& registry);

private:
    void unlock(int level);
    void markCompletedLevels();
};

} // namespace game
