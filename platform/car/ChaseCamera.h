#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class Registry;
class Text;
}

namespace platform {

// The views the rig offers, in the order NextView steps through them.
enum class ChaseView { Chase = 0, HighChase = 1, Cockpit = 2 };

// The package's chase-camera rig: placed in the scene and told which vehicle to follow. The rig
// glides to the vehicle's position and swings round to its heading; its camera (a child, the
// "Main Camera") sits behind and above the rig and looks at the vehicle.
//
// With fitToTarget the chase figures come from the vehicle's drawn size (its renderers' bounds,
// measured in its own axes when it becomes the target): far enough behind and high enough above
// its roof that the road ahead shows over it. lookAheadSeconds aims the camera ahead of the
// vehicle and into the bend it is turning through. The high chase rises higher and closer; the
// cockpit view sits at the driver's seat facing forward.
class ChaseCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> cameraObject; // unset: the rig's first child
    float distance = 13;       // metres behind the vehicle
    float height = 5;          // metres above it
    float lookHeight = 2;      // the camera aims this far above the vehicle's origin
    float lookAhead = 0;       // and this far ahead of it (fitted: just past its front)
    float followSharpness = 10; // 1/s: how quickly the rig closes on the vehicle's position
    float turnSharpness = 3;    // 1/s: how quickly it swings round to the vehicle's heading
    bool fitToTarget = false;
    float lookAheadSeconds = 0; // how far ahead along the turn the aim point lies, in seconds of turning
    float highRise = 5;         // the high chase: metres above the chase height, and
    float highCloser = 0.75f;   // its distance as a share of the chase distance
    engine::Ref<engine::Text> viewLabel; // optional: shows the view's name
    std::string viewKey; // set: the chosen view is stored under this key and taken up again at start

    void setTarget(engine::GameObject* vehicle) { target = engine::Ref<engine::GameObject>(vehicle); }
    // Jumps straight to the follow pose (no glide).
    void snap();
    ChaseView view() const { return view_; }
    void setView(ChaseView view);
    // Chase, high chase, cockpit, and round again (the camera button).
    void NextView();
    // The driver's eye, in the vehicle's own axes (fitted; else a guess from the chase figures).
    engine::Vec3 cockpitEye() const { return cockpitEye_; }

    void start() override;
    void lateUpdate() override;

    static void registerClass(engine::Registry& registry);

private:
    void placeCamera();
    void placeInCockpit(engine::GameObject& cam, const engine::GameObject& vehicle);
    void fitTo(engine::GameObject& vehicle);
    void followTurn(const engine::GameObject& vehicle, float dt);
    void showViewName();
    engine::GameObject* camera() const;

    ChaseView view_ = ChaseView::Chase;
    const engine::GameObject* fittedTo_ = nullptr;
    engine::Vec3 cockpitEye_{0, 2, 1};
    float lastHeading_ = 0;
    float turnRate_ = 0; // degrees per second, smoothed
    bool headingKnown_ = false;
};

} // namespace platform
