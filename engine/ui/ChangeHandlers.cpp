/*
 * Hands a changed value to those bound operations that accept its kind; a binding whose target or
 * operation cannot be resolved takes the ordinary invoke path.
 */
#include "engine/ui/ChangeHandlers.h"

#include "engine/core/Component.h"

namespace engine {

void invokeChangeBindings(const Bindings& bindings, ArgKind dynamicKind, const OpArg& value, const std::string& source) {
    for (const Binding& binding : bindings) {
        Component* target = binding.target.get();
        const OpInfo* op = target && target->classInfo() ? target->classInfo()->op(binding.op) : nullptr;
        if (op && op->arg == dynamicKind) invokeOperation(*target, binding.op, value, source);
        else binding.invoke(source);
    }
}

} // namespace engine
