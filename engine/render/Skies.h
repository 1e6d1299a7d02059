#pragma once
#include <string>
#include <vector>

namespace engine {

class AssetStore;

// The procedural skies, registered as sky materials under these names. A sky material reads:
//   _TopColor, _HorizonColor, _GroundColor   the gradient from zenith to horizon to below
//   _SunColor, _SunSize (degrees), _SunGlow   the sun (or moon) disc and the halo around it;
//   _SunPitch, _SunYaw (degrees)              where it stands when the scene has no directional light
//   _CloudCover (0..1), _CloudColor, _CloudSpeed, _CloudScale
//   _Stars (0..1), _Snow (0..1 falling flakes), _Haze (0..1 horizon haze), _Exposure
const std::vector<std::string>& skyNames();
void registerSkies(AssetStore& assets);

} // namespace engine
