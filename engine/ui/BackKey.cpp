/*
 * Turns an Escape press into at most one outcome by trying the blockers, then the panel buttons,
 * then the fallback bindings, and stopping at the first that applies.
 */
#include "engine/ui/BackKey.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace engine {

void BackKey::update() {
    auto* input = world().system<Input>();
    if (input && input->getKeyDown(Key::Escape)) back();
}

void BackKey::back() {
    for (const auto& overlay : busy)
        if (overlay && overlay->activeInHierarchy()) return;
    for (const auto& button : panelButtons) {
        // Unset entries and hidden buttons are passed over, so list order decides between several
        // panels showing at once.
        if (!button || !button->gameObject().activeInHierarchy()) continue;
        button->click(); // a panel whose button is not usable just stays
        return;
    }
    invokeAll(onBack, "BackKey on '" + gameObject().path() + "'");
}

void BackKey::registerClass(Registry& registry) {
    registry.add<BackKey>("BackKey")
        .field("busy", &BackKey::busy)
        .field("panelButtons", &BackKey::panelButtons)
        .field("onBack", &BackKey::onBack);
}

} // namespace engine
