/*
 * Reads driving figures out of each bus template once at start, keeps them as ready-made text, and
 * then polls the menu, rewriting the labels only when another bus becomes the active one. One
 * index picks the menu's truck object, its name and its figures, so busTemplates and busNames must
 * both follow the order truck1, truck2, truck3.
 */
#include "game/menus/BusCard.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/menus/Truckselect.h"
#include "platform/car/CarController.h"

#include <cstdio>

namespace game {

namespace {
constexpr float kKmhPerMph = 1.609344f;
}

std::optional<BusFigures> readBusFigures(engine::World& world, const std::string& templateName) {
    engine::GameObject& holder = world.createObject("bus figures of " + templateName);
    holder.setActive(false); // nothing under it wakes, joins the physics or starts
    std::optional<BusFigures> figures;
    if (engine::GameObject* bus = world.instantiate(templateName, {0, 0, 0}, engine::Quat(1, 0, 0, 0), &holder)) {
        auto* car = bus->getComponent<platform::CarController>();
        auto* body = bus->getComponent<engine::Rigidbody>();
        // The figures are plain numbers copied out, so they outlive the bus destroyed below. A
        // topSpeed of 69.2 becomes 43 mph, and a mass of 12000 becomes 12.0 t.
        if (car && body) figures = BusFigures{car->topSpeed / kKmhPerMph, body->mass / 1000.0f, car->maxSteerAngle};
    }
    world.destroyImmediate(holder);
    return figures;
}

std::string busFiguresText(const BusFigures& figures) {
    char text[96];
    std::snprintf(text, sizeof text, "Top speed %.0f mph   Weight %.1f t   Steering lock %.0f deg", figures.topSpeedMph,
                  figures.weightTonnes, figures.steeringLock);
    return text;
}

void BusCard::start() {
    figureTexts_.clear();
    for (const std::string& name : busTemplates) {
        const std::optional<BusFigures> figures = readBusFigures(world(), name);
        // A template without figures still takes a place in the list, as empty text, so the buses
        // after it keep their index.
        figureTexts_.push_back(figures ? busFiguresText(*figures) : "");
    }
}

void BusCard::update() {
    const int bus = shownBus();
    // shown_ begins at -2, which shownBus() never returns, so the first update fills the labels
    // even when no bus shows (-1).
    if (bus != shown_) show(bus);
}

int BusCard::shownBus() const {
    const Truckselect& buses = *menu;
    const engine::Ref<engine::GameObject>* order[] = {&buses.truck1, &buses.truck2, &buses.truck3};
    // If more than one is active, the lowest index wins.
    for (int i = 0; i < 3; ++i)
        if ((*order[i])->activeSelf()) return i;
    return -1;
}

void BusCard::show(int bus) {
    shown_ = bus;
    const auto at = [bus](const std::vector<std::string>& list) {
        // For -1, or an index past the end of a shorter list, the label is blanked instead of
        // keeping the previous bus's text.
        return bus >= 0 && bus < static_cast<int>(list.size()) ? list[static_cast<size_t>(bus)] : std::string();
    };
    if (auto* text = nameText.get()) text->text = at(busNames);
    if (auto* text = figuresText.get()) text->text = at(figureTexts_);
}

void BusCard::registerClass(engine::Registry& registry) {
    registry.add<BusCard>("BusCard")
        .field("menu", &BusCard::menu)
        .field("nameText", &BusCard::nameText)
        .field("figuresText", &BusCard::figuresText)
        .field("busTemplates", &BusCard::busTemplates)
        .field("busNames", &BusCard::busNames);
}

} // namespace game
