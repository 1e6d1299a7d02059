#include "app/Game.h"
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/menus/LevelSelection.h"
#include "platform/PlatformSetup.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Every warning and error the engine logs while the scene loads and runs a few frames.
class ProblemLog {
public:
    ProblemLog() {
        previous_ = Log::setSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warning) lines.push_back(line);
        });
    }
    ~ProblemLog() { Log::setSink(previous_); }
    std::vector<std::string> lines;

private:
    Log::Sink previous_;
};

std::unique_ptr<World> headlessWorld() {
    auto world = std::make_unique<World>(WorldOptions{}); // the real content, an in-memory store
    app::registerAllComponents(world->registry());
    installEngineSystems(*world, EngineConfig{});
    platform::installPlatform(*world);
    return world;
}

// What the menu bot presses: each button's single binding, by operation name.
std::multiset<std::string> boundOperations(World& world) {
    std::multiset<std::string> ops;
    for (auto& object : world.objects())
        if (auto* button = object->getComponent<Button>()) {
            EXPECT_EQ(button->onClick.size(), 1u) << object->path();
            for (const Binding& b : button->onClick) {
                Component* target = b.target.get();
                EXPECT_NE(target, nullptr) << object->path();
                if (target) {
                    EXPECT_NE(target->classInfo()->op(b.op), nullptr) << object->path() << " -> " << b.op;
                }
                ops.insert(b.op);
            }
        }
    return ops;
}

TEST(MenusScenes, EachMenuSceneLoadsCleanlyWithTheButtonsTheMenusNeed) {
    struct Case {
        const char* scene;
        std::vector<std::string> ops;
    };
    std::vector<std::string> levelOps = {"Back"};
    for (int n = 1; n <= 12; ++n) levelOps.push_back("Level" + std::to_string(n));
    const Case cases[] = {
        {"MainMenu", {"Play", "changemusic", "more", "Exit", "LoadLevel"}},
        {"selecttruck", {"Previous", "Next", "Select", "Mode_1", "Mode_2", "MainMenu"}},
        {"Level Selection", levelOps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        auto world = headlessWorld();
        ProblemLog problems;
        ASSERT_TRUE(world->loadSceneNow(c.scene));
        world->runFrames(3);
        EXPECT_TRUE(problems.lines.empty()) << problems.lines.front();
        EXPECT_NE(world->sky(), nullptr);
        ASSERT_NE(Camera::main(*world), nullptr);
        const auto ops = boundOperations(*world);
        for (const std::string& op : c.ops) EXPECT_EQ(ops.count(op), 1u) << op;
        EXPECT_EQ(ops.size(), c.ops.size());
    }
}

TEST(MenusScenes, MainMenuSetsUpTheDisplayAndTheFirstRun) {
    auto world = headlessWorld();
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    EXPECT_FLOAT_EQ(Camera::main(*world)->aspect, 16.0f / 9.0f);
    EXPECT_EQ(world->screen().width, 1280);
    EXPECT_EQ(world->prefs().getInt("FirstRun"), 3);
    EXPECT_EQ(world->prefs().getInt("Coins"), 1400);
}

TEST(MenusScenes, LevelMenuStartsWithOnlyLevelOneOpen) {
    auto world = headlessWorld();
    world->prefs().setString("levelslide2", "unlocked");
    ASSERT_TRUE(world->loadSceneNow("Level Selection"));
    world->runFrames(1);
    auto* menu = world->findObjectOfType<game::LevelSelection>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->locks.size(), 11u);
    ASSERT_EQ(menu->levelButtons.size(), 11u);
    EXPECT_TRUE(menu->levelButtons[0]->interactable);
    EXPECT_FALSE(menu->locks[0]->activeSelf());
    for (size_t i = 1; i < 11; ++i) {
        EXPECT_FALSE(menu->levelButtons[i]->interactable) << i + 2;
        EXPECT_TRUE(menu->locks[i]->activeSelf()) << i + 2;
        EXPECT_EQ(menu->locks[i]->parent(), &menu->levelButtons[i]->gameObject());
    }
    EXPECT_FALSE(menu->load->activeSelf());
}

} // namespace
