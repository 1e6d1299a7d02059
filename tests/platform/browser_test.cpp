/*
 * Checks which addresses openUrl passes to the installed browser service, what happens when there
 * is none, and which service a headless world gets.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/PlatformSetup.h"
#include "platform/browser/Browser.h"
#include "platform/browser/SystemBrowser.h"
#include "support/RecordingBrowser.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Browser, OnlyWebAddressesReachTheBrowser) {
    World world;
    auto& browser = testsupport::RecordingBrowser::installIn(world);
    struct Case {
        const char* url;
        bool handedOn;
    };
    // The address has to start with the web scheme: a leading space is enough to have it refused,
    // as is an empty string.
    const Case cases[] = {{"https://example.org/a?b=c", true}, {"http://example.org", true},
                          {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
                          {" https://example.org", false},      {"", false}};
    for (const Case& c : cases) {
        // Emptied for each case, so the size below counts this call alone.
        browser.opened.clear();
        EXPECT_EQ(platform::openUrl(world, c.url), c.handedOn) << c.url;
        EXPECT_EQ(browser.opened.size(), c.handedOn ? 1u : 0u) << c.url;
    }
}

TEST(Browser, WithoutABrowserNothingOpensAndTheGameGoesOn) {
    World world;
    LogCapture log;
    EXPECT_FALSE(platform::openUrl(world, "https://example.org"));
    EXPECT_FALSE(platform::openUrl(world, "https://example.org"));
    // Two refused calls, yet one log line.
    EXPECT_EQ(log.count("Browser"), 1u);
}

TEST(Browser, HeadlessProgramStartsNoBrowser) {
    World world; // headless by default
    platform::installPlatform(world);
    // The cast gives null for a missing service as well as for one of another type, so this covers
    // both.
    EXPECT_NE(dynamic_cast<platform::HeadlessBrowser*>(world.service<platform::Browser>()), nullptr);
}

} // namespace
