/*
 * Reads and writes WAV files, converting between their bytes and PcmClip's 16-bit samples.
 * Decoding checks the RIFF header, walks the chunks until it has a format and then the data, and
 * converts the samples by that format. Failures return an empty optional or false and put a reason
 * in the caller's error string, if one was given.
 */
#include "engine/audio/Wav.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

constexpr uint16_t formatPcm = 1;
constexpr uint16_t formatExtensible = 0xFFFE;

// Builds the value from single bytes, low byte first, so the host's byte order and the pointer's
// alignment do not matter. Bytes 0x22 0x56 give 0x5622, which is 22050.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or more
// would not fit after shifting by 24.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

bool tagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Returns nullopt so that a caller can report and leave in one statement, whatever its optional
// holds. The error pointer may be null.
std::nullopt_t fail(std::string* error, const std::string& name, const std::string& reason) {
    if (error) *error = name + ": " + reason;
    return std::nullopt;
}

struct WavFormat {
    uint16_t code = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Reads the fmt chunk; WAVE_FORMAT_EXTENSIBLE counts as PCM when its sub-format says so.
std::optional<WavFormat> parseFormat(const uint8_t* body, uint32_t size, const std::string& name,
                                     std::string* error) {
    // The fixed fields read below end at byte 16, so a shorter chunk would be read past its end.
    if (size < 16) return fail(error, name, "fmt chunk too short (" + std::to_string(size) + " bytes)");
    WavFormat format;
    format.code = readU16(body);
    format.channels = readU16(body + 2);
    format.sampleRate = readU32(body + 4);
    format.blockAlign = readU16(body + 12);
    format.bitsPerSample = readU16(body + 14);
    if (format.code == formatExtensible) {
        // The sub-format code sits at byte 24, beyond the 16 bytes checked so far.
        if (size < 40) return fail(error, name, "extensible fmt chunk too short");
        format.code = readU16(body + 24); // first two bytes of the sub-format GUID
    }
    if (format.code != formatPcm)
        return fail(error, name, "unsupported encoding (format code " + std::to_string(format.code) +
                                     "); only integer PCM is read");
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return fail(error, name, "unsupported sample size " + std::to_string(format.bitsPerSample) +
                                     " bits; only 8 and 16 are read");
    if (format.channels != 1 && format.channels != 2)
        return fail(error, name, "unsupported channel count " + std::to_string(format.channels) +
                                     "; only mono and stereo are read");
    if (format.sampleRate == 0 || format.sampleRate > 384000)
        return fail(error, name, "implausible sample rate " + std::to_string(format.sampleRate));
    // 16-bit stereo needs 2 * 16 / 8 = 4 bytes per frame. With the checks above, a format that
    // passes has a block size of 1, 2 or 4, so convertSamples() can divide by it.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8)
        return fail(error, name, "block size " + std::to_string(format.blockAlign) +
                                     " does not match channels and sample size");
    return format;
}

std::vector<int16_t> convertSamples(const uint8_t* data, uint32_t size, const WavFormat& format) {
    std::vector<int16_t> samples;
    // Drops an incomplete last frame. With 10 bytes of 16-bit stereo, 8 are used and give 4
    // samples, or 2 frames.
    size_t usable = size - size % format.blockAlign;
    if (format.bitsPerSample == 16) {
        samples.resize(usable / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(readU16(data + 2 * i));
    } else {
        // 8-bit WAV is unsigned with 128 as silence.
        samples.resize(usable);
        // Centres on zero, then scales to 16 bits: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512, all within int16_t.
        for (size_t i = 0; i < usable; ++i) samples[i] = static_cast<int16_t>((data[i] - 128) * 256);
    }
    return samples;
}

} // namespace

// Counts frames, not samples: 44100 stereo samples at 22050 Hz are 22050 frames, or one second. A
// rate of zero or less gives 0 instead of a division by zero.
float PcmClip::lengthSeconds() const {
    if (sampleRate <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(frameCount()) / sampleRate);
}

// Builds the whole file in memory first, so a clip refused for its channels or rate leaves an
// existing file untouched.
bool writeWav(const std::string& path, const PcmClip& clip, std::string* error) {
    if (clip.channels < 1 || clip.channels > 2 || clip.sampleRate <= 0) {
        if (error) *error = path + ": refusing to write a clip with " + std::to_string(clip.channels) +
                            " channels at " + std::to_string(clip.sampleRate) + " Hz";
        return false;
    }
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    const uint16_t blockAlign = static_cast<uint16_t>(clip.channels * 2);
    std::vector<uint8_t> bytes;
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk and 8 for the data
    // chunk's tag and size.
    bytes.reserve(44 + dataBytes);
    putTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36. For 1000 samples the
    // data is 2000 bytes and this field holds 2036.
    putU32(bytes, 36 + dataBytes);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    putU32(bytes, 16);
    putU16(bytes, formatPcm);
    putU16(bytes, static_cast<uint16_t>(clip.channels));
    putU32(bytes, static_cast<uint32_t>(clip.sampleRate));
    // Bytes per second: 22050 Hz mono gives 22050 * 2 = 44100.
    putU32(bytes, static_cast<uint32_t>(clip.sampleRate) * blockAlign);
    putU16(bytes, blockAlign);
    putU16(bytes, 16);
    putTag(bytes, "data");
    putU32(bytes, dataBytes);
    for (int16_t sample : clip.samples) putU16(bytes, static_cast<uint16_t>(sample));

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        if (error) *error = path + ": cannot write file";
        return false;
    }
    return true;
}

// The size stored in the RIFF header is not consulted; the limits come from the bytes actually
// given.
std::optional<PcmClip> decodeWav(std::span<const uint8_t> bytes, const std::string& name, std::string* error) {
    if (bytes.size() < 12 || !tagIs(bytes.data(), "RIFF")) return fail(error, name, "not a RIFF file");
    if (!tagIs(bytes.data() + 8, "WAVE")) return fail(error, name, "RIFF file is not WAVE audio");

    std::optional<WavFormat> format;
    size_t offset = 12;
    // Goes on only while a full 8-byte chunk header is left, so a few stray bytes at the end are
    // ignored. Chunks other than fmt and data are stepped over: one of size 5 moves the offset by
    // 8 + 5 + 1 = 14.
    while (offset + 8 <= bytes.size()) {
        const uint8_t* header = bytes.data() + offset;
        const uint32_t size = readU32(header + 4);
        const uint8_t* body = header + 8;
        const size_t available = bytes.size() - offset - 8;
        if (tagIs(header, "fmt ")) {
            if (size > available) return fail(error, name, "fmt chunk runs past the end of the file");
            format = parseFormat(body, size, name, error);
            // parseFormat() has already filled in the error.
            if (!format) return std::nullopt;
        } else if (tagIs(header, "data")) {
            // The samples cannot be converted without the format, so the fmt chunk has to come
            // first.
            if (!format) return fail(error, name, "data chunk comes before the fmt chunk");
            if (size > available)
                return fail(error, name, "data chunk is truncated (" + std::to_string(available) + " of " +
                                             std::to_string(size) + " bytes)");
            PcmClip clip;
            clip.sampleRate = static_cast<int>(format->sampleRate);
            clip.channels = format->channels;
            clip.samples = convertSamples(body, size, *format);
            // The first data chunk ends the decoding; whatever follows it is not looked at.
            return clip;
        }
        // Chunks are padded to an even length.
        offset += 8 + static_cast<size_t>(size) + (size & 1u);
    }
    return fail(error, name, format ? "no data chunk" : "no fmt chunk");
}

// Loads the whole file into memory and decodes it there, with the path as the label in error
// messages.
std::optional<PcmClip> readWav(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail(error, path, "cannot open file");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return decodeWav(bytes, path, error);
}

} // namespace engine
