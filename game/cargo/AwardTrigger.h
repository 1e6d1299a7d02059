#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/NamedEnum.h"

#include <cstdint>

namespace engine {
class AudioSource;
class Collider;
class Registry;
}

namespace game {

class ItemManager;

// What a pickup gives. Stored as an int; scene data may also name it.
enum class AwardItem : int32_t { CoinAward = 0, FualAward = 1 };

// A pickup that the player's truck consumes on touching it: coins or a full tank.
class AwardTrigger : public engine::Component {
public:
    AwardItem itemType = AwardItem::CoinAward;
    engine::Ref<ItemManager> manager; // always looked up at start
    int32_t awardScore = 100;
    bool playAudio = false;
    // Put it on an object that outlives the pickup: the pickup's own object goes at once.
    engine::Ref<engine::AudioSource> awardAudioSource;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

    static void registerClass(engine::Registry& registry);

private:
    void award();
    bool consumed_ = false;
};

} // namespace game

namespace engine {
template <>
struct FieldCodec<game::AwardItem> : NamedEnumCodec<game::AwardItem, 2> {
    static constexpr Names names{{{"CoinAward", game::AwardItem::CoinAward}, {"FualAward", game::AwardItem::FualAward}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, game::AwardItem& out, LoadContext&) {
        return NamedEnumCodec::read(v, out, names);
    }
};
} // namespace engine
