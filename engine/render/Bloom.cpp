#include "engine/render/Bloom.h"

#include "engine/core/Registry.h"

namespace engine {

void Bloom::describe(Registry& registry) {
    registry.add<Bloom>("Bloom")
        .field("threshold", &Bloom::threshold)
        .field("intensity", &Bloom::intensity)
        .field("blurPasses", &Bloom::blurPasses);
}

} // namespace engine
