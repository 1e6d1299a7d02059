#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved signed 16-bit samples (left, right, left, ... when stereo).
struct PcmClip {
    int sampleRate = 22050;
    int channels = 1;
    std::vector<int16_t> samples;

    size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float lengthSeconds() const;
};

// Writes a canonical 16-bit PCM RIFF/WAVE file. On failure returns false and, when given,
// fills `error` with a line naming the file.
bool writeWav(const std::string& path, const PcmClip& clip, std::string* error = nullptr);

// Reads 16-bit or 8-bit PCM, mono or stereo. Anything else (float, compressed, 24-bit,
// surround, truncated) is refused with a reason in `error`.
std::optional<PcmClip> readWav(const std::string& path, std::string* error = nullptr);

// The same decoder on bytes already in memory; `name` only labels error messages.
std::optional<PcmClip> decodeWav(std::span<const uint8_t> bytes, const std::string& name,
                                 std::string* error = nullptr);

} // namespace engine
