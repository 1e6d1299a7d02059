#pragma once
#include "engine/core/Asset.h"
#include "engine/ui/UiTypes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One size of a font, rasterised into an atlas (Latin-1 code points).
struct GlyphAtlas {
    int pixelSize = 0;
    float ascent = 0;  // pixels above the baseline
    float descent = 0; // pixels below it (negative)
    float lineGap = 0;
    std::shared_ptr<UiTexture> texture;
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // quad relative to the pen, y down
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
    };
    std::vector<Glyph> glyphs; // index = code point - firstCodePoint
    static constexpr int firstCodePoint = 32;
    static constexpr int codePointCount = 224;

    float lineHeight() const { return ascent - descent + lineGap; }
    const Glyph& glyph(uint32_t codePoint) const; // '?' for code points outside the atlas
    float advance(uint32_t codePoint) const { return glyph(codePoint).advance; }
};

// A TrueType font (content/fonts/<name>.ttf). Atlases are made per pixel size on first use. With
// a cache folder, a baked atlas is kept there as a file keyed by the font file's bytes, the size
// and the glyph set, and later runs read it back instead of baking it again; a file that does not
// check out (damaged, cut short, from another font or an older layout) is baked anew and replaced.
class Font : public Asset {
public:
    static constexpr const char* defaultName = "DejaVuSans";

    // Null (and a log line) when the file is missing or not a font. An empty cache folder bakes
    // every atlas in memory only.
    static std::shared_ptr<Font> fromFile(const std::string& path, const std::string& cacheFolder = {});
    static std::shared_ptr<Font> load(const std::string& contentDir, const std::string& name, const std::string& cacheFolder = {});
    // The file an atlas of `pixelSize` is cached in (empty without a cache folder).
    std::string atlasCacheFile(int pixelSize) const;

    const GlyphAtlas& atlas(int pixelSize);
    // Lets go of its atlases where they can be read back from the cache folder (at a scene
    // switch: the next scene's sizes are read again as its text first asks for them). Without a
    // cache folder they stay, as each would have to be baked again.
    void releaseCachedAtlases();
    // Width of one line of text at a pixel size.
    float lineWidth(const std::string& text, int pixelSize);

private:
    std::string path_;
    std::vector<unsigned char> data_; // the file's bytes, kept only without a cache folder
    uint64_t dataHash_ = 0;           // of the font file's bytes
    // The file's bytes read again for a bake; null, and a log line, when the file is gone or no
    // longer the one the font was made from.
    std::optional<std::vector<unsigned char>> rereadFile() const;
    std::string cacheFolder_;
    std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;
    bool bake(GlyphAtlas& atlas, int pixelSize) const;
    uint64_t atlasKey(int pixelSize) const;
    bool readCachedAtlas(GlyphAtlas& atlas, int pixelSize) const;
    void writeCachedAtlas(const GlyphAtlas& atlas) const;
};

// UTF-8 decoding for text drawing; malformed bytes read as '?'.
std::vector<uint32_t> decodeUtf8(const std::string& text);
// The code point starting at byte `i` of `text` (which must be inside it); `i` moves past it.
// Decodes as decodeUtf8 does, without a list: for the frame's text measuring.
uint32_t nextCodePoint(const std::string& text, size_t& i);

} // namespace engine
