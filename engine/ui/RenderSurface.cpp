/*
 * Forwards each surface call straight to the renderer, which is held by reference and so must
 * outlive this object.
 */
#include "engine/ui/RenderSurface.h"

#include "engine/render/RenderSystem.h"

namespace engine {

bool RenderSurface::hasContext() const { return renderer_.hasContext(); }
int RenderSurface::drawableWidth() const { return renderer_.drawableWidth(); }
int RenderSurface::drawableHeight() const { return renderer_.drawableHeight(); }
void RenderSurface::bindFrameTarget() { renderer_.bindFrameTarget(); }

} // namespace engine
