/*
 * Logs its object's lifecycle callbacks and, from start(), launches the Walk routine and a Ping
 * due half a second later. update() counts ticks and Walk waits on that count, so the sequence
 * ends only if updates keep coming.
 */
#include "app/LifecycleProbe.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace app {

void LifecycleProbe::awake() { engine::Log::debug(gameObject().name + ": awake"); }
void LifecycleProbe::onEnable() { engine::Log::debug(gameObject().name + ": enable"); }
void LifecycleProbe::start() {
    engine::Log::debug(gameObject().name + ": start");
    startRoutine("Walk");
    invoke("Ping", 0.5f);
}
void LifecycleProbe::update() { ++ticks; }
void LifecycleProbe::onDisable() { engine::Log::debug(gameObject().name + ": disable"); }
void LifecycleProbe::onDestroy() { engine::Log::debug(gameObject().name + ": destroy"); }
void LifecycleProbe::Ping() { ++delayedCalls; }

engine::Routine LifecycleProbe::Walk() {
    co_await engine::WaitForSeconds{waitSeconds};
    if (toggled) toggled->setActive(false);
    co_await engine::NextFrame{};
    co_await engine::EndOfFrame{};
    // The target is set after the earlier waits: with ticks at 60 here, the routine resumes once
    // update() has brought it to 70.
    int target = ticks + 10;
    co_await engine::WaitUntil{[this, target] { return ticks >= target; }};
    if (toggled) toggled->setActive(true);
    sequenceDone = true;
    engine::Log::info(gameObject().name + ": sequence finished after " + std::to_string(ticks) + " frames");
}

void registerLifecycleProbe(engine::Registry& registry) {
    // start() asks for Walk and Ping by these same strings, so rename both places together.
    registry.add<LifecycleProbe>("LifecycleProbe")
        .field("waitSeconds", &LifecycleProbe::waitSeconds)
        .field("toggled", &LifecycleProbe::toggled)
        .op("Ping", &LifecycleProbe::Ping)
        .routine("Walk", &LifecycleProbe::Walk);
}

} // namespace app
