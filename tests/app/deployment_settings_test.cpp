/*
 * Checks how deployment settings are put together: values come from a JSON file, environment
 * variables override them, and a setting given by neither stays empty. Problems are reported
 * through the log, which the tests capture and count. The fixture gives each test its own file,
 * and Environment undoes changes to the process environment, which would otherwise leak into later
 * tests.
 */
#include "app/DeploymentSettings.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using app::DeploymentSettings;

// Sets environment variables for one test and puts back what was there.
class Environment {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, as the pointer from getenv may not survive
        // the change. nullopt records a variable that was not set at all, which differs from one
        // set to empty.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~Environment() {
        // Undone in reverse, so that a name set twice ends at its first saved state. Unset, then
        // "x", then "y" saves nullopt and "x"; going back restores "x" and then unsets it.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class Deployment : public ::testing::Test {
protected:
    std::string path = testing::TempDir() + "/deployment-" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    void write(const std::string& text) { std::ofstream(path) << text; }
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(Deployment, FileGivesTheValuesAndTheEnvironmentWins) {
    Environment env;
    // Cleared so that a value on the machine running the test cannot override the one in the file.
    env.set("HAULROAD_BANNER_AD_ID", nullptr);
    env.set("HAULROAD_LEADERBOARD_ID", "board-from-env");
    env.set("HAULROAD_ACHIEVEMENT_15", "last-from-env");
    env.set("HAULROAD_BANNER_ON_TOP", "true");
    write(R"({"bannerAdId": "banner-file", "leaderboardId": "board-file", "achievement1": "first",
              "videoNetworkTestMode": false, "advertLoadSeconds": 2.5, "storeHost": "store.example.org"})");
    const platform::Deployment d = DeploymentSettings::load(path, true);
    EXPECT_EQ(d.bannerAdId, "banner-file");
    EXPECT_EQ(d.leaderboardId, "board-from-env");
    EXPECT_EQ(d.achievementIds[0], "first");
    // The names count from 1 and the array from 0, so HAULROAD_ACHIEVEMENT_15 lands at index 14.
    EXPECT_EQ(d.achievementIds[14], "last-from-env");
    EXPECT_EQ(d.videoNetworkTestMode, std::optional<bool>(false));
    EXPECT_EQ(d.bannerOnTop, std::optional<bool>(true));
    // An absent switch stays nullopt, which keeps it apart from one set to false, like
    // videoNetworkTestMode above.
    EXPECT_EQ(d.adsDebugPanel, std::nullopt);
    EXPECT_EQ(d.advertLoadSeconds, std::optional<float>(2.5f));
    EXPECT_EQ(d.storeHost, "store.example.org");
    EXPECT_TRUE(d.interstitialAdId.empty()); // no built-in value
}

TEST_F(Deployment, TheExampleFileHoldsEveryKeyAndNoValue) {
    engine::LogCapture log;
    const platform::Deployment d =
        DeploymentSettings::load(std::string(HAULROAD_CONTENT_DIR) + "/../app/DeploymentSettings.example.json", true);
    // With true as the second argument a file that cannot be read is logged, so an empty log also
    // proves that the example was found.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    for (const std::string* id : {&d.bannerAdId, &d.interstitialAdId, &d.rewardVideoAdId, &d.videoNetworkGameId,
                                  &d.videoNetworkPlacementId, &d.storeHost, &d.developerId, &d.leaderboardId})
        EXPECT_TRUE(id->empty());
    for (const std::string& id : d.achievementIds) EXPECT_TRUE(id.empty());
}

TEST_F(Deployment, ProblemsNameTheFileAndKeyButNeverAValue) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {R"({"bannerAdId": "secret-7731", "bannerAdID": "secret-7731"})", "unknown key 'bannerAdID'"},
        {R"({"bannerAdId": "secret-7731", )", "not valid JSON"},
        {R"(["secret-7731"])", "does not hold an object"},
        {R"({"leaderboardId": ["secret-7731"]})", "'leaderboardId' needs"},
    };
    for (const Case& c : cases) {
        write(c.text);
        // Made anew for each case, so the single expected line belongs to this file alone.
        engine::LogCapture log;
        DeploymentSettings::load(path, true);
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_NE(log.lines()[0].find(c.says), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
        EXPECT_EQ(log.lines()[0].find("secret-7731"), std::string::npos) << log.lines()[0];
    }
}

TEST_F(Deployment, MissingDefaultFileIsQuietAGivenOneIsNot) {
    engine::LogCapture log;
    DeploymentSettings::load(path, false);
    EXPECT_TRUE(log.lines().empty());
    DeploymentSettings::load(path, true);
    // One message after both loads: the first, with false, added none.
    EXPECT_EQ(log.count("cannot be read"), 1u);
}

} // namespace
