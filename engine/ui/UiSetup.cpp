#include "engine/ui/UiSetup.h"

#include "engine/core/World.h"

namespace engine {

void registerUiComponents(Registry&) {}
void installUi(World&, const EngineConfig&) {}

} // namespace engine
