/*
 * Checks which host names developerPageUrl turns into a store link, and that the menu's more()
 * logs a refused host by its length and not by its text. The first test passes hosts in directly,
 * while the second supplies one through the HAULROAD_STORE_HOST environment variable and restores
 * it afterwards.
 */
#include "engine/core/Log.h"
#include "game/menus/mainmenu_component.h"
#include "menu_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Only a host name (RFC 1123 labels) with an optional port 1-65535 becomes a store link.
TEST(MenusStoreHost, OnlyValidHostNamesWithAnOptionalPortMakeALink) {
    // Three labels of 63, one of 61 and three dots make 253. Adding one "d" gives a last label of
    // 62, still within the label limit, so that case can fail on total length alone.
    const std::string longest = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                                std::string(61, 'd'); // 253 characters
    struct Case {
        std::string host;
        bool accepted;
    };
    const Case cases[] = {
        {"store.example.com", true},
        {"a", true},
        {"x-1.example", true},
        {"store.example.com:1", true},
        {"store.example.com:65535", true},
        {longest, true},
        {longest + "d", false},                        // 254 characters
        {std::string(64, 'a') + ".example", false},    // a label over 63
        {"store.example.com:99999", false},
        {"store.example.com:65536", false},
        {"store.example.com:0", false},
        {"store.example.com:80:81", false},
        {"..", false},
        {"store..example", false},
        {".example.com", false},
        {"example.com.", false},
        {"-store.example", false},
        {"store-.example", false},
        {"store.-example", false},
        {"store_example.com", false},
        {":443", false},
    };
    for (const Case& c : cases) {
        const auto url = game::developerPageUrl({c.host, "dev"});
        EXPECT_EQ(url.has_value(), c.accepted) << c.host;
        if (url) {
            EXPECT_EQ(*url, "https://" + c.host + "/store/apps/developer?id=dev");
        }
    }
}

TEST(MenusStoreHost, ARejectedHostIsNotEchoedIntoTheLog) {
    const char* saved = std::getenv("HAULROAD_STORE_HOST");
    // Copied before setenv, which may invalidate the pointer from getenv. The pointer itself is
    // later tested just for null, to tell unset from empty.
    const std::string previous = saved ? saved : "";
    // Breaks three rules at once: a leading hyphen, an empty label and a port above 65535. The
    // message should report its 34 characters.
    const std::string hostile = "-secret-token-value..example:99999";
    setenv("HAULROAD_STORE_HOST", hostile.c_str(), 1);
    {
        menus_test::MenuWorld m;
        // Capturing must begin before more() runs, or its message would be missed.
        engine::LogCapture log;
        m.object("M").addComponent<game::mainmenu>().more();
        EXPECT_TRUE(log.contains("not a valid host name (" + std::to_string(hostile.size()) + " characters)"));
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
    }
    if (saved) setenv("HAULROAD_STORE_HOST", previous.c_str(), 1);
    else unsetenv("HAULROAD_STORE_HOST");
}

} // namespace
