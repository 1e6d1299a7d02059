#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
class Registry;
class Text;
class Toggle;
}

namespace game {

// The cargo level menu: the coin balance, a lock over every level not bought yet, each level's
// best time and the night switch. A level button buys its level or, once bought, chooses it
// ("LevelID") and opens the vehicle menu. Every list is by level index, the index of the play
// scene's level roots.
class LevelSelect : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Locks; // its length is the number of levels
    engine::Ref<engine::Text> TotalCoins;
    std::vector<int32_t> levelValues; // price of each level in coins
    engine::Ref<engine::GameObject> Shop; // shown when a level costs more than the coins held
    engine::Ref<engine::GameObject> LevelSelectMenu;
    engine::Ref<engine::GameObject> CarSelectMenu;
    engine::Ref<engine::Toggle> nightMode;
    std::vector<engine::Ref<engine::Text>> bestTime;
    // Optional: a completed mark on each level's tile, shown once the level has a best time.
    std::vector<engine::Ref<engine::GameObject>> doneMarks;

    void start() override;
    void SelectLevel(int id);
    // Bound to the night switch's change: stores the switch at the end of this frame.
    void SetNightMode();
    engine::Routine SaveNightMode();

    static void registerClass(engine::Registry& registry);

private:
    void showCoins();
};

} // namespace game
