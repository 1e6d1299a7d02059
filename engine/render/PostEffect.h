#pragma once
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace engine {

class GameObject;
class GlPostPass;
struct QualitySettings;

// An image effect on a camera: a component that holds the effect's parameters and names the GL
// pass that draws it. A camera's enabled effects form its chain, in the order they were added to
// the camera object: each reads the image so far and draws the next; the last draws into the
// camera's rectangle of the frame.
//
// A new effect is a PostEffect subclass (its parameters, allowedAt, createPass), a GlPostPassFor
// subclass (its shaders under content/shaders and its draw), and its describe() call in
// registerRenderComponents.
class PostEffect : public Component {
public:
    // False where the quality level switches the effect off.
    virtual bool allowedAt(const QualitySettings& quality) const = 0;
    // The pass that draws effects of this class; the renderer makes one per class and keeps it.
    virtual std::unique_ptr<GlPostPass> createPass() const = 0;
};

// The enabled effects on `camera`, in chain order, into `out` (cleared first).
void collectPostEffects(const GameObject& camera, std::vector<const PostEffect*>& out);

} // namespace engine
