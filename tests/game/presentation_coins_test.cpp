/*
 * Presses the developer key in a small menu world and reads the stored coin count back after one
 * frame, with balances on both sides of the point where a 32-bit addition would overflow.
 */
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/presentation/MainUtility.h"
#include "menu_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

constexpr int32_t kMostCoins = std::numeric_limits<int32_t>::max();

// The developer key E adds 14,000 coins but holds at the largest count instead of wrapping.
TEST(PresentationCoins, DeveloperCoinsStopAtTheLargestCount) {
    struct Case {
        int32_t before;
        int32_t after;
    };
    // The second row reaches the maximum exactly and the third would pass it by one, so together
    // they fix where the limit begins. The negative row shows plain addition: -20000 + 14000 =
    // -6000.
    const Case cases[] = {
        {1400, 15400},
        {kMostCoins - 14000, kMostCoins},
        {kMostCoins - 13999, kMostCoins},
        {kMostCoins, kMostCoins},
        {-20000, -6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        menus_test::MenuWorld menu;
        engine::Input& input = menu.world().addSystem(std::make_unique<engine::Input>(false));
        menu.object("Utility").addComponent<game::MainUtility>(); // writes the first-run defaults
        // Must follow addComponent, or the defaults would replace this balance.
        menu.world().prefs().setInt("Coins", c.before);
        input.injectKey(engine::Key::E, true);
        menu.world().frame(0.02f);
        EXPECT_EQ(menu.world().prefs().getInt("Coins"), c.after);
    }
}

} // namespace
