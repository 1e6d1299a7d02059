#pragma once
#include "engine/core/Registry.h"

#include <string>

namespace engine {

// Runs change bindings of a toggle or slider: an operation whose argument is of `dynamicKind`
// receives `value`, every other one its own bound argument.
void invokeChangeBindings(const Bindings& bindings, ArgKind dynamicKind, const OpArg& value, const std::string& source);

} // namespace engine
