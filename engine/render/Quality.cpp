#include "engine/render/Quality.h"

#include <algorithm>

namespace engine {

QualitySettings QualitySettings::forLevel(int level) {
    // Fastest to finest: each step buys a real cost (pixels, samples, a shadow pass, effect passes).
    static constexpr QualitySettings levels[] = {
        {0.5f, 0, 0, 0, false, false, 2},
        {0.75f, 0, 0, 0, false, true, 4},
        {0.85f, 0, 1024, 60, false, true, 4},
        {1.0f, 0, 1024, 80, true, true, 8},
        {1.0f, 2, 2048, 120, true, true, 8},
        {1.0f, 4, 4096, 150, true, true, 8},
    };
    return levels[std::clamp(level, 0, 5)];
}

} // namespace engine
