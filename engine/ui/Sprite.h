#pragma once
#include "engine/core/Asset.h"
#include "engine/ui/UiTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// A picture a UI image shows. Either a texture file under content/ ("sprites/horn.png", or a bare
// name looked up as content/sprites/<name>.png) or one of the shapes drawn here for on-screen
// controls: see Sprite::generatedNames().
class Sprite : public Asset {
public:
    std::shared_ptr<UiTexture> texture;
    // Edges in pixels (left, bottom, right, top) kept unscaled when an image is drawn sliced.
    Vec4 border{0, 0, 0, 0};

    int width() const { return texture ? texture->width : 0; }
    int height() const { return texture ? texture->height : 0; }

    static const std::vector<std::string>& generatedNames();
    // A generated shape by name, or null.
    static std::shared_ptr<Sprite> generate(const std::string& name);
    // A PNG/JPEG/TGA file; null (and a log line) when it cannot be read.
    static std::shared_ptr<Sprite> fromFile(const std::string& path);
    // Generated shapes first, then files under contentDir.
    static std::shared_ptr<Sprite> load(const std::string& contentDir, const std::string& name);
};

} // namespace engine
