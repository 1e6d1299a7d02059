#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Registry;
class Text;
class World;
}

namespace game {

class Truckselect;

// A bus's figures as its play-scene template sets them up.
struct BusFigures {
    float topSpeedMph = 0;
    float weightTonnes = 0;
    float steeringLock = 0; // degrees at a standstill: how tight it turns
};
// Reads them from the template without starting it: the bus is made under an inactive holder,
// read and destroyed at once. Nothing when the template has no car controller or body.
std::optional<BusFigures> readBusFigures(engine::World& world, const std::string& templateName);
// "Top speed 43 mph   Weight 12.0 t   Steering lock 34 deg"
std::string busFiguresText(const BusFigures& figures);

// The vehicle menu's card under the shown bus: its name and its figures, read at start from
// the templates the play scene uses (`busTemplates`, in the order of Truckselect's truck1..3).
class BusCard : public engine::Component {
public:
    engine::Ref<Truckselect> menu;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> figuresText;
    std::vector<std::string> busTemplates;
    std::vector<std::string> busNames;

    void start() override;
    void update() override;

    static void registerClass(engine::Registry& registry);

private:
    int shownBus() const; // 0..2, or -1 when none shows
    void show(int bus);

    std::vector<std::string> figureTexts_;
    int shown_ = -2;
};

} // namespace game
