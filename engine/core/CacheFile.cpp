/*
 * Stores blobs in keyed cache files and decodes their contents. writeCacheFile puts a fixed header
 * in front of the blob, and readCacheFile returns the blob only after magic, key, length and hash
 * have all matched, in that order. BlobReader then steps through such bytes with a cursor, and its
 * first failed read makes all later ones fail.
 */
#include "engine/core/CacheFile.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr char fileMagic[8] = {'H', 'R', 'C', 'A', 'C', 'H', 'E', '1'};

// Four eight-byte fields leave no padding, so the struct is written raw and the blob starts at
// byte 32.
struct FileHeader {
    char magic[8];
    uint64_t key;
    uint64_t blobSize;
    uint64_t blobHash;
};

} // namespace

std::string userCacheFolder() {
#if defined(__EMSCRIPTEN__)
    return {};
#else
    // XDG asks to ignore a relative XDG_CACHE_HOME.
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome && cacheHome[0] == '/') return (fs::path(cacheHome) / "haulroad").string();
    const char* home = std::getenv("HOME");
    // Without an absolute HOME the result is empty too, the same answer as for no disk cache.
    if (!home || home[0] != '/') return {};
    return (fs::path(home) / ".cache" / "haulroad").string();
#endif
}

uint64_t hashBytes(const void* data, size_t size, uint64_t hash) {
    constexpr uint64_t prime = 1099511628211ull;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t i = 0;
    // 20 bytes take two whole words and then four single bytes. Splitting data over several
    // chained calls can therefore change the result, so both sides of a comparison must split it
    // alike.
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        hash = (hash ^ word) * prime;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i) hash = (hash ^ bytes[i]) * prime;
    return hash;
}

std::optional<std::vector<uint8_t>> readCacheFile(const fs::path& file, uint64_t key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    FileHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return std::nullopt;
    if (std::memcmp(header.magic, fileMagic, sizeof fileMagic) != 0 || header.key != key) return std::nullopt;
    std::error_code error;
    const uintmax_t fileSize = fs::file_size(file, error);
    // Checked before the allocation, so a damaged length cannot size the vector. A 100-byte blob
    // needs a file of exactly 132 bytes.
    if (error || fileSize != sizeof header + header.blobSize) return std::nullopt;
    std::vector<uint8_t> blob(header.blobSize);
    if (!in.read(reinterpret_cast<char*>(blob.data()), static_cast<std::streamsize>(blob.size()))) return std::nullopt;
    if (hashBytes(blob.data(), blob.size()) != header.blobHash) return std::nullopt;
    return blob;
}

bool writeCacheFile(const fs::path& file, uint64_t key, const std::vector<uint8_t>& blob) {
    std::error_code error;
    // A failure here is not tested: without the folder the stream below cannot open, and the flush
    // check reports it.
    fs::create_directories(file.parent_path(), error);
    // Its own name per process and thread, so two writers of the same entry never mix their bytes.
    const fs::path partial = file.string() + ".part" + std::to_string(getpid()) + "-" +
                             std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    FileHeader header{};
    std::memcpy(header.magic, fileMagic, sizeof fileMagic);
    header.key = key;
    header.blobSize = blob.size();
    header.blobHash = hashBytes(blob.data(), blob.size());
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
        // Stream errors stick, so this one test also catches a failed open or write. The enclosing
        // block closes the file before the rename.
        if (!out.flush()) {
            out.close();
            fs::remove(partial, error);
            return false;
        }
    }
    fs::rename(partial, file, error);
    if (error) {
        fs::remove(partial, error);
        return false;
    }
    return true;
}

bool BlobReader::take(void* out, size_t count) {
    // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + count could. With
    // 10 bytes and at_ at 8, asking for 4 fails because only 2 remain.
    if (!ok_ || bytes_.size() - at_ < count) {
        ok_ = false;
        return false;
    }
    std::memcpy(out, bytes_.data() + at_, count);
    at_ += count;
    return true;
}

// Checks count before touching out, so a failed read leaves out as it was.
bool BlobReader::getBytes(std::vector<uint8_t>& out, size_t count) {
    if (!ok_ || bytes_.size() - at_ < count) {
        ok_ = false;
        return false;
    }
    out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    return true;
}

} // namespace engine
