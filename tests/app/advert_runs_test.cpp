// The real program with the offline advert SDK, run by its bots: which adverts a run shows, and
// what its log never holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class AdvertRuns : public ::testing::Test {
protected:
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = testing::TempDir() + "/advert-runs-" + name + ".json";
    const std::string prefs = testing::TempDir() + "/advert-runs-" + name + "-prefs.sqlite";

    void write(const std::string& text) { std::ofstream(path) << text; }
    void TearDown() override {
        for (const std::string& file : {path, prefs, testing::TempDir() + "/advert-runs-" + name + "-prefs-leaderboard.sqlite"})
            std::filesystem::remove(file);
    }
    // Everything the program prints, debug lines included.
    std::string run(const std::string& plan, const std::string& environment = "") {
        std::filesystem::remove(prefs);
        const std::string command = "SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null " + environment + " timeout 120 '" HAULROAD_BINARY
                                    "' --headless --log debug --autoplay " + plan + " --deployment '" + path + "' --prefs '" +
                                    prefs + "' 2>&1";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return output;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
        return output;
    }
};

TEST_F(AdvertRuns, CargoRunShowsNoFullScreenAdvert) {
    write(R"({"bannerAdId": "b", "interstitialAdId": "i", "rewardVideoAdId": "v", "advertLoadSeconds": 0.2})");
    const std::string output = run("cargo:1");
    ASSERT_NE(output.find("cargo level 1: finished"), std::string::npos) << output.substr(0, 2000);
    EXPECT_EQ(output.find("OnAdLoaded event received."), std::string::npos);
}

// Every identifier set, the program run through the main menu and a route level with the
// debug log on: none of them appears in anything it prints.
TEST_F(AdvertRuns, NoIdentifierReachesTheLogOfARouteRun) {
    // Every value carries the same mark, so one search finds any of them.
    std::string file = "{";
    auto secret = [&](const std::string& key) {
        file += (file.size() > 1 ? ", \"" : "\"") + key + "\": \"zz-" + key + "-41c7\"";
    };
    for (const char* key : {"bannerAdId", "interstitialAdId", "rewardVideoAdId", "videoNetworkGameId",
                            "videoNetworkPlacementId", "developerId", "leaderboardId"})
        secret(key);
    for (int i = 1; i <= 15; ++i) secret("achievement" + std::to_string(i));
    write(file + R"(, "storeHost": "store.example.org", "advertLoadSeconds": 0.2, "adsDebugPanel": true})");

    const std::string output = run("route:1", "HAULROAD_INTERSTITIAL_AD_ID=zz-env-interstitial-41c7");
    ASSERT_NE(output.find("route level 1: complete"), std::string::npos) << output.substr(0, 2000);
    EXPECT_NE(output.find("OnAdLoaded event received."), std::string::npos) << "the run showed no advert";
    EXPECT_NE(output.find("Login Success"), std::string::npos);
    const size_t leak = output.find("41c7");
    EXPECT_EQ(leak, std::string::npos) << output.substr(leak < 200 ? 0 : leak - 200, 400);
}

} // namespace
