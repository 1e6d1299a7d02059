/*
 * Defines the launch policy behind runInBackground: each task starts at once, on its own thread.
 */
#include "engine/core/Background.h"

namespace engine {

const std::launch backgroundLaunch = std::launch::async;

} // namespace engine
