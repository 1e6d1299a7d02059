#pragma once

namespace game::map {

// The render layers the map builders put their pieces on, by size. The play cameras'
// CameraCulling gives each its view distance (scenery 250 m, props 120 m, small props 60 m in
// the play scenes); every other layer is seen out to the far plane.
//
// Only pieces without a collider change layer: a collider's layer filters its contacts and ray
// casts, so whatever is solid or a trigger stays where the physics expects it.

// Terrain, roads, water, gates and barriers that block the way: never culled before the far plane.
constexpr int kGroundLayer = 0;
// Trees, houses and shelters: big enough to be seen over a few hundred metres.
constexpr int kSceneryLayer = 8;
// Street lamps, stop marks and barrier rows: they matter near the way ahead.
constexpr int kPropsLayer = 9;
// Warning posts and other small pieces that are not made out beyond a stone's throw.
constexpr int kSmallPropsLayer = 10;

} // namespace game::map
