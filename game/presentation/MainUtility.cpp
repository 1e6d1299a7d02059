/*
 * Prepares the main menu's screen and first stored values, then watches two developer keys. The
 * resolution and camera shape are set on every awake, the defaults only while the FirstRun flag is
 * off. The two-step clear remembers nothing but clearAskedAt_: clearAllKey sets it on the first
 * press, and showConfirmation resets it when the prompt goes away. Since the clear removes
 * FirstRun too, the next awake writes the defaults again.
 */
#include "game/presentation/MainUtility.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/menus/saved_state.h"
#include "platform/browser/Browser.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace game {

namespace {
engine::GameObject& required(engine::GameObject* target) {
    // A button with no target ends here with an exception, before SetTrue, SetFalse or
    // ToggleObject uses the pointer.
    if (!target) throw engine::MissingReference("no scene object given");
    return *target;
}
} // namespace

void MainUtility::awake() {
    setUpDisplay();
    writeFirstRunDefaults();
}

void MainUtility::setUpDisplay() {
    world().setResolution(xResolution, yResolution, true);
    if (auto* camera = engine::Camera::main(world())) camera->aspect = kMenuAspect;
}

void MainUtility::writeFirstRunDefaults() {
    engine::PreferenceStore& store = world().prefs();
    // Only a stored 3 counts as on. Past this check every value below is overwritten, coins
    // included, so the flag is what protects a player's progress on later visits to the menu.
    if (saved_state::flag(store, saved_state::kFirstRun)) return;
    store.setInt(saved_state::kFirstRun, saved_state::kOn);
    store.setInt(saved_state::levelKey(0), saved_state::kOn);
    store.setInt(saved_state::kAmbientSound, saved_state::kOn);
    store.setInt(saved_state::kSea, saved_state::kOn);
    store.setInt(saved_state::truckKey(0), saved_state::kOn);
    store.setInt(saved_state::kColorGrading, saved_state::kOn);
    store.setFloat(saved_state::kViewDistance, kFirstRunViewDistance);
    // startingScore is a registered field, so a scene can set another sum than 1400.
    store.setInt(saved_state::kCoins, startingScore);
}

void MainUtility::update() { developerKeys(); }

void MainUtility::developerKeys() {
    auto* input = world().system<engine::Input>();
    if (!input) return; // a world without input has no keys to press
    engine::PreferenceStore& store = world().prefs();
    // The key is tested before the expiry, so a late H in the same frame still reaches
    // clearAllKey, which does its own check of the time.
    if (input->getKeyDown(engine::Key::H)) clearAllKey();
    else if (clearAskedAt_ >= 0 && world().time().time() - clearAskedAt_ > kClearConfirmSeconds) showConfirmation(false);
    if (input->getKeyDown(engine::Key::E)) {
        // The sum is taken in 64 bits and held at the largest coin count, so coins never wrap negative.
        const int64_t coins = int64_t{store.getInt(saved_state::kCoins)} + kDeveloperCoins;
        // For example, 2147483000 + 14000 is 2147497000, which is stored as 2147483647.
        store.setInt(saved_state::kCoins, static_cast<int32_t>(std::min<int64_t>(coins, std::numeric_limits<int32_t>::max())));
    }
}

// The first H only asks; a second one within 2 s clears, and the log names every key removed.
void MainUtility::clearAllKey() {
    const double now = world().time().time();
    // Asked at 10.0, an H at 11.5 falls through and clears; an H at 12.5 is 2.5 s late, so it
    // counts as a new first press and the window restarts from 12.5.
    if (clearAskedAt_ < 0 || now - clearAskedAt_ > kClearConfirmSeconds) {
        clearAskedAt_ = now;
        showConfirmation(true);
        engine::Log::info("developer key H: press H again within 2 s to clear every saved key");
        return;
    }
    showConfirmation(false);
    engine::PreferenceStore& store = world().prefs();
    // The names must be collected before deleteAll, because the log line below still needs them.
    const std::vector<std::string> keys = store.keys();
    std::string cleared;
    for (const std::string& key : keys) cleared += (cleared.empty() ? "" : ", ") + key;
    store.deleteAll();
    engine::Log::info("developer key H: PreferenceStore::deleteAll removed " + std::to_string(keys.size()) + " keys" +
                      (keys.empty() ? std::string() : ": " + cleared));
}

void MainUtility::showConfirmation(bool shown) {
    // The reset comes before the check for confirmText, so the two-step clear also works in a
    // scene without that text.
    if (!shown) clearAskedAt_ = -1;
    auto* text = confirmText.get();
    if (!text) return;
    text->text = shown ? "Press H again within 2 s to clear ALL saved progress" : "";
    text->gameObject().setActive(shown);
}

void MainUtility::Exit() { world().quit(); }
void MainUtility::SetTrue(engine::GameObject* target) { required(target).setActive(true); }
void MainUtility::SetFalse(engine::GameObject* target) { required(target).setActive(false); }
void MainUtility::ToggleObject(engine::GameObject* target) {
    engine::GameObject& object = required(target);
    object.setActive(!object.activeSelf());
}
void MainUtility::LoadLevel(std::string name) { world().loadScene(name); }
void MainUtility::OpenURL(std::string val) { platform::openUrl(world(), val); }

void MainUtility::registerClass(engine::Registry& registry) {
    registry.add<MainUtility>("MainUtility")
        .field("startingScore", &MainUtility::startingScore)
        .field("xResolution", &MainUtility::xResolution)
        .field("yResolution", &MainUtility::yResolution)
        .field("confirmText", &MainUtility::confirmText)
        .op("Exit", &MainUtility::Exit)
        .op("SetTrue", &MainUtility::SetTrue)
        .op("SetFalse", &MainUtility::SetFalse)
        .op("ToggleObject", &MainUtility::ToggleObject)
        .op("LoadLevel", &MainUtility::LoadLevel)
        .op("OpenURL", &MainUtility::OpenURL);
}

} // namespace game
