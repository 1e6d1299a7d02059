#include "engine/core/Background.h"

namespace engine {

// A thread that cannot start would leave libc++'s future waiting for it forever.
const std::launch backgroundLaunch = std::launch::deferred;

} // namespace engine
