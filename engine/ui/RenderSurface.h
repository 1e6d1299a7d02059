#pragma once
#include "engine/ui/UiSystem.h"

namespace engine {

class RenderSystem;

// The UI's view of the 3D renderer: it draws into the renderer's frame after the 3D image.
class RenderSurface : public UiSurface {
public:
    explicit RenderSurface(RenderSystem& renderer) : renderer_(renderer) {}
    bool hasContext() const override;
    int drawableWidth() const override;
    int drawableHeight() const override;
    void bindFrameTarget() override;

private:
    RenderSystem& renderer_;
};

} // namespace engine
