#pragma once
#include "engine/core/MathTypes.h"

#include <string>
#include <vector>

namespace platform {

// What the offline advert stand-ins show: the game's own modes and trucks, from
// content/ads/house_adverts.json. Nothing is ever fetched.
struct HouseAdvert {
    std::string title;
    std::string line;
    engine::Color color{0.2f, 0.2f, 0.2f, 1};
};

class HouseAdverts {
public:
    // Reads the adverts of a content folder; a missing or damaged file leaves one plain advert
    // and says so once in the log.
    static HouseAdverts load(const std::string& contentDir);

    // The next advert in turn.
    const HouseAdvert& next();
    const std::string& rewardType() const { return rewardType_; }
    double rewardAmount() const { return rewardAmount_; }

private:
    std::vector<HouseAdvert> adverts_;
    size_t nextIndex_ = 0;
    std::string rewardType_ = "coins";
    double rewardAmount_ = 10;
};

} // namespace platform
