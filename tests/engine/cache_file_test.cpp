/*
 * Writes a blob to disk under a numeric key and checks that it comes back whole under that key,
 * while another key, a missing file or altered bytes give nothing. The fixture wipes a temp folder
 * around each file test, so the writes start with no folders in place. The cache folder test
 * stands apart: it changes XDG_CACHE_HOME for the whole process and puts it back at the end.
 */
#include "engine/core/CacheFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

class CacheFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // The wipe below clears what an earlier process with the same id may have left.
        folder_ = fs::temp_directory_path() / ("haulroad-cache-file-test-" + std::to_string(getpid()));
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path file() const { return folder_ / "sub" / "entry.bin"; }
    fs::path folder_;
};

std::vector<uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(CacheFileTest, ABlobComesBackUnderItsKeyOnly) {
    const std::vector<uint8_t> blob = {1, 2, 3, 250, 0, 7};
    ASSERT_TRUE(writeCacheFile(file(), 42, blob)); // makes the folders
    EXPECT_EQ(readCacheFile(file(), 42), blob);
    EXPECT_FALSE(readCacheFile(file(), 43)) << "made from something else";
    EXPECT_FALSE(readCacheFile(folder_ / "absent.bin", 42));
    // Nothing left beside it from the write.
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()), 1);
    // An empty blob is a blob too.
    ASSERT_TRUE(writeCacheFile(file(), 42, {}));
    // Comparing with an empty vector, rather than testing for true, tells a stored blob of no
    // bytes from a read that failed.
    EXPECT_EQ(readCacheFile(file(), 42), std::vector<uint8_t>{});
}

// What a crash, a full disk or a stray edit leaves: never read back as the blob.
TEST_F(CacheFileTest, ADamagedFileReadsAsNothing) {
    const std::vector<uint8_t> blob(300, 9);
    ASSERT_TRUE(writeCacheFile(file(), 7, blob));
    const std::vector<uint8_t> good = bytesOf(file());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"cut in the header", [](std::vector<uint8_t>& b) { b.resize(10); }},
        {"cut in the blob", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"longer than written", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"a byte of the blob changed", [](std::vector<uint8_t>& b) { b[b.size() - 100] ^= 0x10; }},
        {"the magic changed", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
    };
    for (const Case& c : cases) {
        // Damage starts from a fresh copy of the good bytes, so one case's change cannot hide what
        // the next one does.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        writeBytes(file(), bytes);
        EXPECT_FALSE(readCacheFile(file(), 7)) << c.what;
    }
}

TEST(CacheFolder, FollowsXdgCacheHomeWhenAbsolute) {
    const char* saved = std::getenv("XDG_CACHE_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. After this, saved
    // only tells whether the variable was set, so an unset one is removed again and not left
    // empty.
    const std::string keep = saved ? saved : "";
    setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
    EXPECT_EQ(userCacheFolder(), "/somewhere/cache/haulroad");
    setenv("XDG_CACHE_HOME", "relative/cache", 1); // XDG: ignored
    EXPECT_EQ(userCacheFolder(), std::string(std::getenv("HOME")) + "/.cache/haulroad");
    if (saved) setenv("XDG_CACHE_HOME", keep.c_str(), 1);
    else unsetenv("XDG_CACHE_HOME");
}

} // namespace
