#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The user's cache folder for this game: $XDG_CACHE_HOME/haulroad, else ~/.cache/haulroad. Empty
// in the browser build, whose files would not outlive the page: disk caches are off there.
std::string userCacheFolder();

// A 64-bit fingerprint of bytes, continued from `hash`, eight bytes a step (FNV's prime with a
// shift to carry the high bits down): what the disk caches key and check their files by. Not meant
// to withstand someone forging a file, only to tell apart what honestly differs.
constexpr uint64_t hashStart = 14695981039346656037ull;
uint64_t hashBytes(const void* data, size_t size, uint64_t hash = hashStart);
template <class T>
uint64_t hashValue(const T& value, uint64_t hash) { return hashBytes(&value, sizeof value, hash); }

// One blob of bytes in a file of a disk cache, under a key that names everything it was made from.
// The file carries the key, the blob's length and a checksum of the blob: a read gives nothing for a
// file that is missing, cut short, damaged or made from something else, and the caller makes the
// thing again. A write goes to a file beside it first and is renamed over it, so a reader never sees
// half a file; a write that fails leaves no file and is not an error (the cache is only a shortcut).
std::optional<std::vector<uint8_t>> readCacheFile(const std::filesystem::path& file, uint64_t key);
bool writeCacheFile(const std::filesystem::path& file, uint64_t key, const std::vector<uint8_t>& blob);

// Plain values into a blob and out again, in the machine's own byte order (the cache is this
// machine's only). A reader that runs past the end reads zeros and stays not ok().
class BlobWriter {
public:
    template <class T>
    void put(const T& value) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        bytes_.insert(bytes_.end(), bytes, bytes + sizeof value);
    }
    void putBytes(const std::vector<uint8_t>& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class BlobReader {
public:
    explicit BlobReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    template <class T>
    T get() {
        T value{};
        if (!take(&value, sizeof value)) return T{};
        return value;
    }
    bool getBytes(std::vector<uint8_t>& out, size_t count);
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    bool take(void* out, size_t count);
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

} // namespace engine
