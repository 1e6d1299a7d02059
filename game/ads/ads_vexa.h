#pragma once
#include "engine/core/Component.h"

#include <string>

namespace engine {
class Registry;
}

namespace game {

// The second advert network's video placement, shown from a button.
class ads_vexa : public engine::Component {
public:
    // The scene's values, else the deployment's; never logged or shown.
    std::string idgame;
    std::string PlacementId;
    bool testMode = true;

    void awake() override;
    void start() override;
    void DisplayInterstitial();

    static void registerClass(engine::Registry& registry);
};

// Scene markers without behaviour.
class MENULOADADS : public engine::Component {};
class mainmenuads : public engine::Component {};
class playareaads : public engine::Component {};
class Panelads : public engine::Component {};

// The advert components of this folder.
void registerAdvertComponents(engine::Registry& registry);

} // namespace game
