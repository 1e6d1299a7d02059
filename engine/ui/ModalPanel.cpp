/*
 * Registers the panel marker by name alone, with no fields.
 */
#include "engine/ui/ModalPanel.h"

#include "engine/core/Registry.h"

namespace engine {

void ModalPanel::registerClass(Registry& registry) { registry.add<ModalPanel>("ModalPanel"); }

} // namespace engine
