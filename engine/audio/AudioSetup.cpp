#include "engine/audio/AudioSetup.h"

#include "engine/core/World.h"

namespace engine {

void registerAudioComponents(Registry&) {}
void installAudio(World&, const EngineConfig&) {}

} // namespace engine
