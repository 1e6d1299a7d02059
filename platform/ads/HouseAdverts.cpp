/*
 * Reads the house adverts and the reward from a JSON file and hands the adverts out in rotation.
 * load() turns a failure into a log warning and one built-in advert, so the list it returns is
 * never empty. next() relies on that, as it takes a remainder by the list's size.
 */
#include "platform/ads/HouseAdverts.h"

#include "engine/core/Log.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

engine::Color readColor(const nlohmann::json& value, engine::Color fallback) {
    // A missing colour or an array of three gives the fallback. Four entries that are not all
    // numbers throw instead, and load() then drops the whole file.
    if (!value.is_array() || value.size() != 4) return fallback;
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()};
}

} // namespace

HouseAdverts HouseAdverts::load(const std::string& contentDir) {
    HouseAdverts adverts;
    const std::string path = contentDir + "/ads/house_adverts.json";
    try {
        std::ifstream in(path);
        if (!in) throw std::runtime_error("cannot be read");
        const nlohmann::json data = nlohmann::json::parse(in);
        for (const auto& entry : data.at("adverts")) {
            HouseAdvert advert;
            // The title is required: at() throws without it. The line and colour may be left out.
            advert.title = entry.at("title").get<std::string>();
            advert.line = entry.value("line", std::string());
            advert.color = readColor(entry.value("color", nlohmann::json()), advert.color);
            adverts.adverts_.push_back(std::move(advert));
        }
        if (data.contains("reward")) {
            adverts.rewardType_ = data["reward"].value("type", adverts.rewardType_);
            adverts.rewardAmount_ = data["reward"].value("amount", adverts.rewardAmount_);
        }
    } catch (const std::exception& e) {
        engine::Log::warning("house adverts: " + path + " " + e.what() + "; showing a plain advert");
        // Adverts read before the failure go too, so a damaged file never gives a partial list.
        adverts.adverts_.clear();
    }
    // Also covers a readable file with no adverts in it, which logs no warning.
    if (adverts.adverts_.empty()) adverts.adverts_.push_back({"Haulroad", "Drive on.", {0.2f, 0.2f, 0.2f, 1}});
    return adverts;
}

const HouseAdvert& HouseAdverts::next() {
    // With three adverts the index runs 0, 1, 2, 0. The reference stays valid while the list is
    // unchanged.
    const HouseAdvert& advert = adverts_[nextIndex_ % adverts_.size()];
    ++nextIndex_;
    return advert;
}

} // namespace platform
