#include "game/cargo/AwardTrigger.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/cargo/ItemManager.h"
#include "game/menus/scene_names.h"

namespace game {

namespace {
constexpr int kFullTank = 100;
} // namespace

void AwardTrigger::start() { manager = world().findObjectOfType<ItemManager>(); }

void AwardTrigger::onTriggerEnter(engine::Collider& other) {
    // A truck of several colliders enters once per collider, and the pickup lasts until the
    // frame ends: it pays only the first time.
    if (!consumed_ && other.gameObject().compareTag(scene_names::kPlayerTag)) award();
}

void AwardTrigger::award() {
    consumed_ = true;
    switch (itemType) {
    case AwardItem::CoinAward: manager->AddScore(awardScore); break;
    case AwardItem::FualAward: manager->TotalFuel = kFullTank; break;
    }
    if (playAudio) awardAudioSource->play();
    world().destroy(gameObject()); // at the end of the frame
}

void AwardTrigger::registerClass(engine::Registry& registry) {
    registry.add<AwardTrigger>("AwardTrigger")
        .field("itemType", &AwardTrigger::itemType)
        .field("manager", &AwardTrigger::manager)
        .field("awardScore", &AwardTrigger::awardScore)
        .field("playAudio", &AwardTrigger::playAudio)
        .field("awardAudioSource", &AwardTrigger::awardAudioSource);
}

} // namespace game
