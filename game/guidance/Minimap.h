#pragma once
#include "engine/core/MathTypes.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTypes.h"
#include "game/map/RoadNetwork.h"

#include <vector>

namespace engine {
class Registry;
}

namespace game::guidance {

// A map in a corner of the screen: the roads round the vehicle, turned so that the vehicle
// points up, the way to the objective over them, the vehicle in the middle and the objective
// marked (held at the edge, in its direction, while it lies beyond). Drawn in plain-colour
// lines and triangles; the background is the widget's own Image, if any, on its parent.
class Minimap : public engine::Graphic {
public:
    float metresAcross = 420; // the square's side in metres of the map
    engine::Color roadColor{0.82f, 0.84f, 0.88f, 0.85f};
    engine::Color wayColor{0.2f, 0.85f, 1.0f, 1};
    engine::Color objectiveColor{1.0f, 0.78f, 0.1f, 1};
    engine::Color vehicleColor{1, 1, 1, 1};

    Minimap() { raycastTarget = false; }

    // The roads to draw, once (the network must outlive the map).
    void setRoads(const map::RoadNetwork& network);
    // The way to the objective, whenever it is planned afresh (empty: none).
    void setWay(const std::vector<map::CurvePoint>& way);
    // Where the vehicle is and faces, how far along the way it has come (the way behind it is not
    // drawn), and the objective (none: nothing to mark), every frame.
    void setView(engine::Vec3 vehicle, engine::Vec3 vehicleForward, float along, const engine::Vec3* objective);

    // Where a point of the map is drawn in a widget of this rectangle (unrotated screen pixels).
    engine::Vec2 toWidget(engine::Vec3 world, const engine::ScreenRect& rect) const;
    // Where the objective's mark is drawn: at the objective, or on the edge towards it.
    engine::Vec2 objectiveMark(const engine::ScreenRect& rect) const;

    void draw(engine::UiDrawList& list, const engine::UiLayout& layout) override;

    static void registerClass(engine::Registry& registry);

private:
    // From point `first` on.
    void drawPolyline(engine::UiDrawList& list, const engine::UiLayout& layout, const std::vector<engine::Vec3>& points,
                      size_t first, float width, engine::Color color) const;

    std::vector<std::vector<engine::Vec3>> roads_; // centrelines, a point every few metres
    std::vector<engine::Vec3> way_;                // the way, thinned the same
    size_t wayFrom_ = 0;                           // the first of its points still ahead
    engine::Vec3 centre_{0, 0, 0};
    engine::Vec2 forward_{0, 1};
    bool hasObjective_ = false;
    engine::Vec3 objective_{0, 0, 0};
};

} // namespace game::guidance
