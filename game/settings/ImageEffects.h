#pragma once

namespace engine {
class ColorGrading;
class GameObject;
}

// Switching a camera's image effects from the stored settings.
namespace game::image_effects {

// Enables the object's bloom when `on`, adding one with its defaults if it has none; disables
// it otherwise.
void switchBloom(engine::GameObject& camera, bool on);
// The same for colour grading; an added one grades with the play scenes' warm look.
void switchColorGrading(engine::GameObject& camera, bool on);
// The play scenes' grade: a little warmer, more contrast and colour than the plain picture.
void setWarmLook(engine::ColorGrading& grading);

} // namespace game::image_effects
