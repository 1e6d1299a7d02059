#include "platform/PlatformSetup.h"

#include "engine/core/World.h"

namespace platform {

void registerPlatformComponents(engine::Registry&) {}
void installPlatform(engine::World&) {}

} // namespace platform
