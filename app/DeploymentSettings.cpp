/*
 * Builds a Deployment from a JSON file and then from environment variables, both driven by one
 * table that ties a JSON key and a variable name to a setter. The setters take text, so a file
 * value is first written out as the text a variable would hold, and both sources share the same
 * parsing. Trouble with the file ends in a warning, and the environment is still applied
 * afterwards. A new setting needs just one more row in the table.
 */
#include "app/DeploymentSettings.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <nlohmann/json.hpp>

namespace app {

namespace fs = std::filesystem;

namespace {

using platform::Deployment;

// One setting: its key in the file, its environment variable, and where it goes.
struct Setting {
    const char* key;
    const char* variable;
    std::function<void(Deployment&, const std::string&)> set;
};

// The returned setter holds a pointer to member, not an address in some Deployment, so one table
// serves whichever Deployment is passed in.
std::function<void(Deployment&, const std::string&)> text(std::string Deployment::*field) {
    return [field](Deployment& d, const std::string& value) { d.*field = value; };
}

// "true"/"1"/"yes" and "false"/"0"/"no"; anything else leaves the setting unset.
std::optional<bool> readFlag(const std::string& value) {
    if (value == "true" || value == "1" || value == "yes") return true;
    if (value == "false" || value == "0" || value == "no") return false;
    return std::nullopt;
}

std::function<void(Deployment&, const std::string&)> flag(std::optional<bool> Deployment::*field) {
    // Assigns even when the text is no known flag: "maybe" from the environment clears a true that
    // came from the file.
    return [field](Deployment& d, const std::string& value) { d.*field = readFlag(value); };
}

std::function<void(Deployment&, const std::string&)> plainFlag(bool Deployment::*field) {
    // A plain bool has no unset state, so an unrecognised word counts as false here.
    return [field](Deployment& d, const std::string& value) { d.*field = readFlag(value).value_or(false); };
}

std::function<void(Deployment&, const std::string&)> seconds(std::optional<float> Deployment::*field) {
    return [field](Deployment& d, const std::string& value) {
        char* end = nullptr;
        const float number = std::strtof(value.c_str(), &end);
        // The number must run to the end of the text and lie from 0 up to, but not including, 600.
        // "2.5" is stored; "2.5s" stops at the s, and "600" is out of range, so both leave the
        // field as it was. NaN fails the comparisons too.
        if (end && *end == '\0' && number >= 0 && number < 600) d.*field = number;
    };
}

const std::vector<Setting>& settings() {
    // Built once, on the first call, and kept for the life of the program, so pointers to its
    // entries stay valid.
    static const std::vector<Setting> all = [] {
        std::vector<Setting> list = {
            {"bannerAdId", "HAULROAD_BANNER_AD_ID", text(&Deployment::bannerAdId)},
            {"interstitialAdId", "HAULROAD_INTERSTITIAL_AD_ID", text(&Deployment::interstitialAdId)},
            {"rewardVideoAdId", "HAULROAD_REWARD_VIDEO_AD_ID", text(&Deployment::rewardVideoAdId)},
            {"adsDebugPanel", "HAULROAD_ADS_DEBUG_PANEL", flag(&Deployment::adsDebugPanel)},
            {"bannerOnTop", "HAULROAD_BANNER_ON_TOP", flag(&Deployment::bannerOnTop)},
            {"videoNetworkGameId", "HAULROAD_VIDEO_NETWORK_GAME_ID", text(&Deployment::videoNetworkGameId)},
            {"videoNetworkPlacementId", "HAULROAD_VIDEO_NETWORK_PLACEMENT_ID", text(&Deployment::videoNetworkPlacementId)},
            {"videoNetworkTestMode", "HAULROAD_VIDEO_NETWORK_TEST_MODE", flag(&Deployment::videoNetworkTestMode)},
            {"storeHost", "HAULROAD_STORE_HOST", text(&Deployment::storeHost)},
            {"developerId", "HAULROAD_DEVELOPER_ID", text(&Deployment::developerId)},
            {"leaderboardId", "HAULROAD_LEADERBOARD_ID", text(&Deployment::leaderboardId)},
            {"advertsFail", "HAULROAD_ADVERTS_FAIL", plainFlag(&Deployment::advertsFail)},
            {"advertLoadSeconds", "HAULROAD_ADVERT_LOAD_SECONDS", seconds(&Deployment::advertLoadSeconds)},
            {"signInFails", "HAULROAD_SIGN_IN_FAILS", plainFlag(&Deployment::signInFails)},
        };
        // This array and the next are matched by index and sized by kAchievementCount. Raising the
        // count without adding names would leave null pointers at the end of both.
        static const char* const achievementKeys[Deployment::kAchievementCount] = {
            "achievement1",  "achievement2",  "achievement3",  "achievement4",  "achievement5",
            "achievement6",  "achievement7",  "achievement8",  "achievement9",  "achievement10",
            "achievement11", "achievement12", "achievement13", "achievement14", "achievement15"};
        static const char* const achievementVariables[Deployment::kAchievementCount] = {
            "HAULROAD_ACHIEVEMENT_1",  "HAULROAD_ACHIEVEMENT_2",  "HAULROAD_ACHIEVEMENT_3",
            "HAULROAD_ACHIEVEMENT_4",  "HAULROAD_ACHIEVEMENT_5",  "HAULROAD_ACHIEVEMENT_6",
            "HAULROAD_ACHIEVEMENT_7",  "HAULROAD_ACHIEVEMENT_8",  "HAULROAD_ACHIEVEMENT_9",
            "HAULROAD_ACHIEVEMENT_10", "HAULROAD_ACHIEVEMENT_11", "HAULROAD_ACHIEVEMENT_12",
            "HAULROAD_ACHIEVEMENT_13", "HAULROAD_ACHIEVEMENT_14", "HAULROAD_ACHIEVEMENT_15"};
        // Each setter copies its own i, so "achievement1" writes achievementIds[0] and
        // "achievement15" writes achievementIds[14].
        for (int i = 0; i < Deployment::kAchievementCount; ++i)
            list.push_back({achievementKeys[i], achievementVariables[i],
                            [i](Deployment& d, const std::string& value) { d.achievementIds[i] = value; }});
        return list;
    }();
    return all;
}

// A file value as text: strings as they are, booleans and numbers written out.
std::optional<std::string> asText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    // A JSON number 1 becomes "1", which a flag reads as true and a seconds setting as one second.
    if (value.is_number()) return value.dump();
    return std::nullopt;
}

// The setters run only after the whole text has parsed as an object, so each early return leaves
// the deployment as it came in. mustExist decides just whether an unreadable file is worth a
// warning; loading goes on either way.
void applyFile(Deployment& deployment, const std::string& path, bool mustExist) {
    std::ifstream in(path);
    if (!in) {
        if (mustExist) engine::Log::warning("deployment settings: " + path + " cannot be read; using the environment only");
        return;
    }
    nlohmann::json data;
    try {
        data = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception&) {
        // The parser's message quotes the text it choked on, which may be a value.
        engine::Log::warning("deployment settings: " + path + " is not valid JSON; using the environment only");
        return;
    }
    if (!data.is_object()) {
        engine::Log::warning("deployment settings: " + path + " does not hold an object; using the environment only");
        return;
    }
    // Looks keys up by name; the pointers refer to the static table, which outlives this map.
    std::map<std::string, const Setting*> byKey;
    for (const Setting& s : settings()) byKey[s.key] = &s;
    for (auto& [key, value] : data.items()) {
        auto found = byKey.find(key);
        const auto valueText = asText(value);
        // The unknown key is tested first, so such a key gets one warning whatever its value. A
        // known key with null, an array or an object falls to the next branch, and its field is
        // left alone.
        if (found == byKey.end()) {
            engine::Log::warning("deployment settings: " + path + " has an unknown key '" + key + "'");
        } else if (!valueText) {
            engine::Log::warning("deployment settings: " + path + ": '" + key + "' needs a text, number or true/false");
        } else {
            found->second->set(deployment, *valueText);
        }
    }
}

} // namespace

std::string DeploymentSettings::defaultPath() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // Only an absolute path is accepted; a relative or empty XDG_CONFIG_HOME falls back to HOME.
    if (configHome && configHome[0] == '/') {
        base = configHome;
    } else {
        const char* home = std::getenv("HOME");
        // With HOME unset or empty the path is relative to the working directory:
        // ./.config/haulroad/deployment.json.
        base = fs::path(home && home[0] ? home : ".") / ".config";
    }
    return (base / "haulroad" / "deployment.json").string();
}

void DeploymentSettings::applyEnvironment(Deployment& deployment) {
    // An unset variable leaves the field alone. One that is set but empty still counts, so it
    // blanks an identifier the file gave.
    for (const Setting& s : settings())
        if (const char* value = std::getenv(s.variable)) s.set(deployment, value);
}

Deployment DeploymentSettings::load(const std::string& path, bool mustExist) {
    Deployment deployment;
    // The file has to go first: the setters overwrite, so the later source wins.
    applyFile(deployment, path, mustExist);
    applyEnvironment(deployment);
    return deployment;
}

} // namespace app
