/*
 * Walks a write-ahead log from start to end and counts the commits that recovery would keep and
 * those it would drop. The header supplies the page size, the salts and the starting checksum,
 * without which no frame can be checked. Each frame's checksum continues from the one before, so
 * the scan carries the stored sum forward, even past a break.
 */
#include "engine/prefs/WriteAheadLogScan.h"

#include <array>
#include <fstream>
#include <vector>

namespace engine {
namespace {

// The layout of SQLite's write-ahead log file (its documented file format).
constexpr size_t kHeaderBytes = 32;
constexpr size_t kFrameHeaderBytes = 24;
constexpr uint32_t kMagicLittleEndianSums = 0x377f0682;
constexpr uint32_t kMagicBigEndianSums = 0x377f0683;
constexpr uint32_t kVersion = 3007000;

uint32_t bigEndian(const uint8_t* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

uint32_t littleEndian(const uint8_t* bytes) {
    return (uint32_t(bytes[3]) << 24) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[1]) << 8) | bytes[0];
}

// SQLite's running checksum over pairs of 32-bit words.
struct Checksum {
    uint32_t first = 0;
    uint32_t second = 0;
    bool bigEndianWords = false;

    void add(const uint8_t* bytes, size_t size) {
        // Each sum feeds the other, so word order matters, and unsigned overflow wraps as the
        // format expects. A tail shorter than 8 bytes would be skipped; the sizes passed here are
        // multiples of 8.
        for (size_t at = 0; at + 8 <= size; at += 8) {
            uint32_t a = bigEndianWords ? bigEndian(bytes + at) : littleEndian(bytes + at);
            uint32_t b = bigEndianWords ? bigEndian(bytes + at + 4) : littleEndian(bytes + at + 4);
            first += a + second;
            second += b + first;
        }
    }
    // The stored sums are big-endian whichever word order the summing used.
    bool matches(const uint8_t* stored) const { return bigEndian(stored) == first && bigEndian(stored + 4) == second; }
};

struct Header {
    uint32_t pageSize = 0;
    uint32_t salt1 = 0;
    uint32_t salt2 = 0;
    Checksum seed;
    bool valid = false;
};

// The last test accepts powers of two: 4096 & 4095 is 0, while 5000 & 4999 is not.
bool isPageSize(uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

Header readHeader(const std::array<uint8_t, kHeaderBytes>& bytes) {
    Header header;
    uint32_t magic = bigEndian(bytes.data());
    if (magic != kMagicLittleEndianSums && magic != kMagicBigEndianSums) return header;
    header.seed.bigEndianWords = magic == kMagicBigEndianSums;
    header.pageSize = bigEndian(bytes.data() + 8);
    header.salt1 = bigEndian(bytes.data() + 16);
    header.salt2 = bigEndian(bytes.data() + 20);
    header.seed.add(bytes.data(), 24);
    header.valid = bigEndian(bytes.data() + 4) == kVersion && isPageSize(header.pageSize) &&
                   header.seed.matches(bytes.data() + 24);
    // Frames chain on from the checksum the header stores.
    header.seed.first = bigEndian(bytes.data() + 24);
    header.seed.second = bigEndian(bytes.data() + 28);
    return header;
}

} // namespace

WriteAheadLogScan scanWriteAheadLog(const std::string& walPath) {
    WriteAheadLogScan scan;
    std::ifstream in(walPath, std::ios::binary);
    std::array<uint8_t, kHeaderBytes> headerBytes{};
    if (!in.read(reinterpret_cast<char*>(headerBytes.data()), kHeaderBytes)) return scan;
    // A log of exactly 32 bytes has no frames, so it counts as not present and even a damaged
    // header loses nothing.
    scan.present = in.peek() != std::ifstream::traits_type::eof();
    Header header = readHeader(headerBytes);
    scan.headerValid = header.valid;
    // Must return before the buffer is made: its size comes from pageSize, which a damaged header
    // could set to anything.
    if (!header.valid) return scan;

    std::vector<uint8_t> frame(kFrameHeaderBytes + header.pageSize);
    Checksum previousStored = header.seed; // what the frame before stored
    bool chainUnbroken = true;
    uint32_t commitsBehindBreak = 0;
    for (uint32_t index = 1; in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
         ++index) {
        const uint8_t* frameHeader = frame.data();
        bool ours = bigEndian(frameHeader + 8) == header.salt1 && bigEndian(frameHeader + 12) == header.salt2;
        bool isCommit = bigEndian(frameHeader + 4) != 0;
        // Starts from the sum the previous frame stored, not one computed here, so damage to one
        // page's bytes fails that frame alone and the next can still be judged.
        Checksum own = previousStored;
        own.add(frameHeader, 8);
        own.add(frame.data() + kFrameHeaderBytes, header.pageSize);
        bool intact = ours && bigEndian(frameHeader) != 0 && own.matches(frameHeader + 16);
        previousStored.first = bigEndian(frameHeader + 16);
        previousStored.second = bigEndian(frameHeader + 20);

        if (chainUnbroken && intact) {
            if (isCommit) {
                // Moves at commits only: with 7 intact frames and commits at 2 and 5 it ends at 5,
                // as the last two belong to an unfinished transaction.
                scan.framesApplied = index;
                ++scan.commitsApplied;
            }
            continue;
        }
        // Not set back by a later intact frame, because recovery stops at the first break.
        chainUnbroken = false;
        if (!ours) continue; // left over from an earlier cycle of the log, or a damaged header
        // Say frame 3 is damaged and frames 4 and 6 are commits, 4 intact and 6 not: this count
        // reaches 2, but commitsLost stays 1.
        if (isCommit) ++commitsBehindBreak;
        // An intact commit behind the break proves every commit before it was whole.
        if (intact && isCommit) scan.commitsLost = commitsBehindBreak;
    }
    return scan;
}

} // namespace engine
