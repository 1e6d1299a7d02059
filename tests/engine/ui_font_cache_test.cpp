#include "engine/core/CacheFile.h"
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string fontFile = std::string(HAULROAD_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";

class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = (fs::temp_directory_path() / ("haulroad-font-cache-test-" + std::to_string(getpid()))).string();
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::shared_ptr<Font> cachedFont() const { return Font::fromFile(fontFile, folder_); }
    std::string folder_;
};

// The key a cache file was written under: it follows the file's 8-byte mark.
uint64_t keyOfFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t markAndKey[2] = {};
    in.read(reinterpret_cast<char*>(markAndKey), sizeof markAndKey);
    return markAndKey[1];
}

void expectSameAtlas(const GlyphAtlas& a, const GlyphAtlas& b) {
    EXPECT_EQ(a.pixelSize, b.pixelSize);
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.descent, b.descent);
    EXPECT_EQ(a.lineGap, b.lineGap);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
        EXPECT_EQ(a.glyphs[i].advance, b.glyphs[i].advance) << i;
        EXPECT_EQ(a.glyphs[i].u1, b.glyphs[i].u1) << i;
        EXPECT_EQ(a.glyphs[i].y0, b.glyphs[i].y0) << i;
    }
    ASSERT_TRUE(a.texture && b.texture);
    EXPECT_EQ(a.texture->width, b.texture->width);
    EXPECT_EQ(a.texture->height, b.texture->height);
    EXPECT_TRUE(a.texture->coverage == b.texture->coverage);
}

TEST_F(FontCacheTest, ALaterRunReadsTheAtlasTheFirstBaked) {
    auto baked = Font::fromFile(fontFile); // no cache
    ASSERT_TRUE(baked);
    const GlyphAtlas& reference = baked->atlas(24);

    auto first = cachedFont();
    expectSameAtlas(first->atlas(24), reference);
    const std::string file = first->atlasCacheFile(24);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(file, first->atlasCacheFile(25)) << "each size its own file";

    // A later run trusts a file that checks out: one written under the same key with another
    // line gap shows it is read, not baked again.
    auto later = cachedFont();
    EXPECT_EQ(later->atlasCacheFile(24), file) << "the same font's bytes, the same file";
    const uint64_t key = keyOfFile(file);
    std::optional<std::vector<uint8_t>> blob = readCacheFile(file, key);
    ASSERT_TRUE(blob);
    const float changedGap = reference.lineGap + 5;
    std::memcpy(blob->data() + 2 * sizeof(float), &changedGap, sizeof changedGap); // ascent, descent, line gap
    ASSERT_TRUE(writeCacheFile(file, key, *blob));
    EXPECT_EQ(later->atlas(24).lineGap, changedGap);
}

TEST_F(FontCacheTest, ADamagedOrForeignFileIsBakedAgainAndReplaced) {
    auto reference = Font::fromFile(fontFile);
    const GlyphAtlas& baked = reference->atlas(18);
    const std::string file = cachedFont()->atlasCacheFile(18);
    cachedFont()->atlas(18); // writes it
    const uintmax_t goodSize = fs::file_size(file);
    struct Case {
        const char* what;
        void (*damage)(const std::string& file);
    };
    const Case cases[] = {
        {"cut short", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"a pixel changed", [](const std::string& f) {
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(static_cast<std::streamoff>(fs::file_size(f) - 10));
             io.put('\x5a');
         }},
        {"another size's atlas under this name", [](const std::string& f) {
             auto other = Font::fromFile(fontFile, fs::path(f).parent_path().parent_path().string());
             other->atlas(30);
             fs::copy_file(other->atlasCacheFile(30), f, fs::copy_options::overwrite_existing);
         }},
        {"not a cache file", [](const std::string& f) { std::ofstream(f, std::ios::trunc) << "hello"; }},
    };
    for (const Case& c : cases) {
        c.damage(file);
        expectSameAtlas(cachedFont()->atlas(18), baked);
        EXPECT_EQ(fs::file_size(file), goodSize) << c.what << ": written again";
    }
}

// A font with a cache folder keeps no copy of its file: a size not cached yet is baked from the
// file read again, and only from the very bytes the font was made from.
TEST_F(FontCacheTest, ANewSizeIsBakedFromTheFileReadAgainWhileItIsUnchanged) {
    fs::create_directories(folder_);
    const std::string copy = folder_ + "/copy.ttf";
    fs::copy_file(fontFile, copy);
    auto font = Font::fromFile(copy, folder_);
    ASSERT_TRUE(font);
    expectSameAtlas(font->atlas(22), Font::fromFile(fontFile)->atlas(22));

    std::ofstream(copy, std::ios::binary | std::ios::app) << "changed";
    EXPECT_TRUE(font->atlas(23).glyphs.empty()) << "another file's glyphs under this font's key";
    EXPECT_FALSE(fs::exists(font->atlasCacheFile(23)));
    fs::remove(copy);
    EXPECT_TRUE(font->atlas(24).glyphs.empty());
    EXPECT_EQ(font->lineWidth("gone", 24), 0);
    EXPECT_EQ(font->atlas(24).advance('g'), 0);
    EXPECT_FALSE(font->atlas(22).glyphs.empty()) << "an atlas made before stays";
}

// Released atlases come back from their cache files (a changed line gap there shows it was read),
// and a font without a cache folder keeps the atlases it would have to bake again.
TEST_F(FontCacheTest, ReleasedAtlasesAreReadBackFromTheCacheAndKeptWithoutOne) {
    auto font = cachedFont();
    const float gap = font->atlas(24).lineGap;
    const std::string file = font->atlasCacheFile(24);
    const uint64_t key = keyOfFile(file);
    std::optional<std::vector<uint8_t>> blob = readCacheFile(file, key);
    ASSERT_TRUE(blob);
    const float changedGap = gap + 5;
    std::memcpy(blob->data() + 2 * sizeof(float), &changedGap, sizeof changedGap);
    ASSERT_TRUE(writeCacheFile(file, key, *blob));
    EXPECT_EQ(font->atlas(24).lineGap, gap) << "held until released";
    font->releaseCachedAtlases();
    EXPECT_EQ(font->atlas(24).lineGap, changedGap);

    auto uncached = Font::fromFile(fontFile);
    const GlyphAtlas* held = &uncached->atlas(20);
    uncached->releaseCachedAtlases();
    EXPECT_EQ(&uncached->atlas(20), held);
}

TEST_F(FontCacheTest, WithoutAFolderNothingIsWritten) {
    auto font = Font::fromFile(fontFile);
    font->atlas(20);
    EXPECT_EQ(font->atlasCacheFile(20), "");
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(FontCacheTest, AFileTooShortForAFontIsRefused) {
    fs::create_directories(folder_);
    const std::string file = folder_ + "/short.ttf";
    // Empty, and the first bytes of a TrueType header only.
    for (const std::string& bytes : {std::string(), std::string("\x00\x01\x00\x00\x00\x0c", 6)}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_FALSE(Font::fromFile(file, folder_));
    }
}

} // namespace
