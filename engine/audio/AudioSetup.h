/*
 * Declares the two setup steps for audio: component registration and per-world installation.
 */
#pragma once
#include "engine/EngineSetup.h"

#include <string>

namespace engine {

void registerAudioComponents(Registry& registry);
void installAudio(World& world, const EngineConfig& config);

} // namespace engine
