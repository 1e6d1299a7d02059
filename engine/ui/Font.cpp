/*
 * Loads TrueType fonts and turns them into glyph atlases, one per pixel size, made on first
 * request. An atlas request looks in memory, then in the cache folder if there is one, and only
 * then bakes with stb_truetype and stores the result. A font without a cache folder keeps its
 * file's bytes; one with a folder keeps just their hash, which names and keys the cache files, and
 * rereads the file to bake. Text is decoded from UTF-8 one code point at a time to look glyphs up.
 */
#include "engine/ui/Font.h"

#include "engine/core/CacheFile.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

// Decodes the code point at i and moves i past it. Needs i < text.size(), and advances by at least
// one byte even on bad input, so loops over a string end.
uint32_t nextCodePoint(const std::string& text, size_t& i) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of continuation bytes: 0xC3 >> 5 is 6, so one
    // follows. A stray continuation byte matches no case and gives -1.
    int extra = byte < 0x80 ? 0 : (byte >> 5) == 6 ? 1 : (byte >> 4) == 14 ? 2 : (byte >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return '?';
    }
    // The mask keeps the lead byte's payload bits. For the bytes C3 A9, 0xC3 & 0x1F is 3, and (3
    // << 6) | 0x29 is 0xE9, an e with an acute accent.
    uint32_t cp = extra == 0 ? byte : byte & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
        auto next = static_cast<unsigned char>(text[i + k]);
        if ((next >> 6) != 2) valid = false;
        cp = (cp << 6) | (next & 0x3F);
    }
    // After a broken sequence only the lead byte is skipped, so a good character right behind it
    // is still read.
    i += valid ? extra + 1 : 1;
    return valid ? cp : '?';
}

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(nextCodePoint(text, i));
    return out;
}

namespace {

// Bumped whenever the baking or the layout of an atlas file changes, so older files are never read.
constexpr uint32_t atlasFileLayout = 1;
constexpr int largestAtlasSide = 4096;

// White, with the glyphs' coverage as alpha.
std::shared_ptr<UiTexture> coverageTexture(int width, int height, std::vector<unsigned char> alpha) {
    auto texture = std::make_shared<UiTexture>();
    texture->width = width;
    texture->height = height;
    texture->coverage = std::move(alpha);
    return texture;
}

} // namespace

const GlyphAtlas::Glyph& GlyphAtlas::glyph(uint32_t codePoint) const {
    // An atlas that could not be made (its font file gone) has no glyphs: nothing, no width.
    static const Glyph none;
    if (glyphs.empty()) return none;
    // For a code point below the range this subtraction wraps to a huge value, which the next
    // line's tests catch; anything outside the range shows as '?'.
    uint32_t index = codePoint - firstCodePoint;
    if (codePoint < static_cast<uint32_t>(firstCodePoint) || index >= glyphs.size()) index = '?' - firstCodePoint;
    return glyphs[index];
}

namespace {

// The whole file in one read (a byte at a time through a stream iterator was a millisecond of
// every start); null when it cannot be read or is no TrueType font.
std::optional<std::vector<unsigned char>> readFontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("font file not found: " + path);
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    in.seekg(0, std::ios::end);
    bytes.resize(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    stbtt_fontinfo info;
    // stb_truetype reads the tables without bounds: a file too short for its header is no font.
    constexpr size_t fontHeaderBytes = 12;
    // The length test must come before the stb calls, which read the header. A short read leaves
    // the stream failed and is refused too.
    if (!in || bytes.size() < fontHeaderBytes || stbtt_GetFontOffsetForIndex(bytes.data(), 0) < 0 ||
        !stbtt_InitFont(&info, bytes.data(), 0)) {
        Log::error("not a TrueType font: " + path);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::shared_ptr<Font> Font::fromFile(const std::string& path, const std::string& cacheFolder) {
    std::optional<std::vector<unsigned char>> bytes = readFontFile(path);
    if (!bytes) return nullptr;
    auto font = std::make_shared<Font>();
    font->path_ = path;
    if (cacheFolder.empty()) {
        font->data_ = std::move(*bytes);
    } else {
        // Atlases mostly come back from the cache: the bytes are read again only for a bake.
        font->cacheFolder_ = cacheFolder;
        font->dataHash_ = hashBytes(bytes->data(), bytes->size());
    }
    return font;
}

std::optional<std::vector<unsigned char>> Font::rereadFile() const {
    std::optional<std::vector<unsigned char>> bytes = readFontFile(path_);
    // Cache files are keyed by the hash taken at load, so baking from other bytes would store
    // glyphs under the wrong key.
    if (bytes && hashBytes(bytes->data(), bytes->size()) != dataHash_) {
        Log::error("font file changed while the game runs: " + path_);
        return std::nullopt;
    }
    return bytes;
}

std::shared_ptr<Font> Font::load(const std::string& contentDir, const std::string& name, const std::string& cacheFolder) {
    return fromFile(contentDir + "/fonts/" + name + ".ttf", cacheFolder);
}

// The slot stays filled even when baking fails, so a broken font yields an empty atlas without
// trying again on each call. The atlas sits behind its own pointer, and the reference holds until
// the atlases are released.
const GlyphAtlas& Font::atlas(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 256);
    auto& slot = atlases_[pixelSize];
    if (!slot) {
        slot = std::make_unique<GlyphAtlas>();
        // A failed read may leave some fields set, hence the reset before baking.
        if (!readCachedAtlas(*slot, pixelSize)) {
            *slot = GlyphAtlas{};
            if (bake(*slot, pixelSize)) writeCachedAtlas(*slot);
        }
    }
    return *slot;
}

// Ends every reference that atlas() returned for this font. Fonts without a cache folder keep
// theirs, since they would have to bake again.
void Font::releaseCachedAtlases() {
    if (!cacheFolder_.empty()) atlases_.clear();
}

// Mixes in all that the stored glyphs depend on: file layout, font bytes, pixel size and code
// point range. A new input to the baking belongs here or in the layout number.
uint64_t Font::atlasKey(int pixelSize) const {
    uint64_t key = hashValue(atlasFileLayout, dataHash_);
    key = hashValue(pixelSize, key);
    key = hashValue(GlyphAtlas::firstCodePoint, key);
    return hashValue(GlyphAtlas::codePointCount, key);
}

std::string Font::atlasCacheFile(int pixelSize) const {
    if (cacheFolder_.empty()) return {};
    char file[64];
    std::snprintf(file, sizeof file, "%016llx-%d.atlas", static_cast<unsigned long long>(dataHash_), pixelSize);
    return (std::filesystem::path(cacheFolder_) / "fonts" / file).string();
}

// The atlas's coverage is kept as one byte a pixel, as the texture holds it.
void Font::writeCachedAtlas(const GlyphAtlas& atlas) const {
    // The order of these writes is the file format: readCachedAtlas must take the same fields in
    // the same order.
    if (cacheFolder_.empty()) return;
    BlobWriter out;
    out.put(atlas.ascent);
    out.put(atlas.descent);
    out.put(atlas.lineGap);
    out.put(atlas.texture->width);
    out.put(atlas.texture->height);
    for (const GlyphAtlas::Glyph& g : atlas.glyphs) out.put(g);
    std::vector<uint8_t>& bytes = out.bytes();
    bytes.insert(bytes.end(), atlas.texture->coverage.begin(), atlas.texture->coverage.end());
    writeCacheFile(atlasCacheFile(atlas.pixelSize), atlasKey(atlas.pixelSize), bytes);
}

bool Font::readCachedAtlas(GlyphAtlas& atlas, int pixelSize) const {
    if (cacheFolder_.empty()) return false;
    const std::optional<std::vector<uint8_t>> blob = readCacheFile(atlasCacheFile(pixelSize), atlasKey(pixelSize));
    if (!blob) return false;
    BlobReader in(*blob);
    atlas.pixelSize = pixelSize;
    atlas.ascent = in.get<float>();
    atlas.descent = in.get<float>();
    atlas.lineGap = in.get<float>();
    const int width = in.get<int>(), height = in.get<int>();
    // The sizes are checked before they are multiplied into a byte count, so a damaged file cannot
    // ask for a huge buffer.
    if (!in.ok() || width < 1 || height < 1 || width > largestAtlasSide || height > largestAtlasSide) return false;
    atlas.glyphs.resize(GlyphAtlas::codePointCount);
    for (GlyphAtlas::Glyph& g : atlas.glyphs) g = in.get<GlyphAtlas::Glyph>();
    std::vector<uint8_t> alpha;
    // Leftover bytes also count as a mismatch, and the atlas is then baked afresh.
    if (!in.getBytes(alpha, static_cast<size_t>(width) * height) || !in.atEnd()) return false;
    atlas.texture = coverageTexture(width, height, std::move(alpha));
    return true;
}

bool Font::bake(GlyphAtlas& atlas, int pixelSize) const {
    atlas.pixelSize = pixelSize;
    std::optional<std::vector<unsigned char>> reread;
    // Empty data_ marks a font with a cache folder; `reread` keeps its bytes alive for the rest of
    // the bake.
    if (data_.empty() && !(reread = rereadFile())) return false;
    const unsigned char* data = data_.empty() ? reread->data() : data_.data();
    stbtt_fontinfo info;
    stbtt_InitFont(&info, data, 0);
    float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    atlas.ascent = ascent * scale;
    atlas.descent = descent * scale;
    atlas.lineGap = gap * scale;

    // Grow the atlas until every glyph fits.
    std::vector<stbtt_packedchar> packed(GlyphAtlas::codePointCount);
    std::vector<unsigned char> alpha;
    // Doubles the shorter side, width first on a tie: 256 x 256, 512 x 256, 512 x 512, up to 4096
    // x 4096. Each try starts from a cleared buffer, as a failed one may have drawn some glyphs.
    int width = 256, height = 256;
    for (;;) {
        alpha.assign(static_cast<size_t>(width) * height, 0);
        stbtt_pack_context pack{};
        bool fits = false;
        // Stride 0 means tightly packed rows; the 1 leaves a pixel between glyphs so filtering
        // does not pick up a neighbour.
        if (stbtt_PackBegin(&pack, alpha.data(), width, height, 0, 1, nullptr)) {
            fits = stbtt_PackFontRange(&pack, data, 0, static_cast<float>(pixelSize), GlyphAtlas::firstCodePoint,
                                       GlyphAtlas::codePointCount, packed.data());
            stbtt_PackEnd(&pack);
        }
        if (fits) break;
        if (width >= largestAtlasSide && height >= largestAtlasSide) {
            Log::error("font '" + name + "': glyphs of size " + std::to_string(pixelSize) + " do not fit an atlas");
            return false;
        }
        (width <= height ? width : height) *= 2;
    }
    atlas.texture = coverageTexture(width, height, std::move(alpha));
    atlas.glyphs.resize(GlyphAtlas::codePointCount);
    for (int i = 0; i < GlyphAtlas::codePointCount; ++i) {
        // The pen starts at zero for each glyph, so the quad is relative to the pen and x ends up
        // as the advance.
        float x = 0, y = 0;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed.data(), width, height, i, &x, &y, &q, 0);
        atlas.glyphs[i] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, x};
    }
    return true;
}

// Bakes or loads the atlas for this size if need be. No character ends the line here, so text must
// be split into lines beforehand.
float Font::lineWidth(const std::string& text, int pixelSize) {
    const GlyphAtlas& a = atlas(pixelSize);
    if (a.glyphs.empty()) return 0;
    float width = 0;
    for (size_t i = 0; i < text.size();) width += a.advance(nextCodePoint(text, i));
    return width;
}

} // namespace engine
