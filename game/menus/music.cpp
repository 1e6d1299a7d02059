/*
 * Each press advances the index, plays that track and stops the other three.
 */
#include "game/menus/music.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace game {

void music::changemusic() {
    ++i;
    // Wraps after the last track: from i = 3 (a4) the next press gives 4, then 0, which plays a1.
    if (i == 4) i = 0;
    const std::array<engine::Ref<engine::AudioSource>*, 4> tracks = {&a1, &a2, &a3, &a4};
    (*tracks.at(static_cast<size_t>(i)))->play();
    for (int other = 0; other < 4; ++other)
        if (other != i) (*tracks[other])->stop();
}

void music::registerClass(engine::Registry& registry) {
    registry.add<music>("music")
        .field("a1", &music::a1)
        .field("a2", &music::a2)
        .field("a3", &music::a3)
        .field("a4", &music::a4)
        .field("i", &music::i)
        .op("changemusic", &music::changemusic);
}

} // namespace game
