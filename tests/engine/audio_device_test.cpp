/*
 * Tests the audio device, the WAV reader and writer, and the sound files the game ships. Most
 * device tests run on the silent device, where time passes only through update, so they can step
 * to just before and just after an expected end; one test repeats the basics on a real OpenAL
 * source and has to wait in real time. The WAV tests write clips out and read them back, or build
 * files byte by byte to break a single field. The last group reads the content sounds, checks
 * length, level and loop seam, and compares them with fresh generator output.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"

using engine::AudioDevice;
using engine::ClipId;
using engine::PcmClip;
using engine::VoiceId;

namespace {

// Samples are interleaved, and channel c runs at c + 1 times the base frequency, so swapped or
// merged channels would not compare equal. The frame count is rounded: 0.25 s at 22050 Hz is
// 5512.5 and becomes 5513. The amplitude of 12000 stays well inside 16 bits.
PcmClip sineClip(float seconds, int sampleRate = 22050, int channels = 1) {
    PcmClip clip;
    clip.sampleRate = sampleRate;
    clip.channels = channels;
    const int frames = static_cast<int>(std::lround(seconds * sampleRate));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            clip.samples.push_back(static_cast<int16_t>(12000 * std::sin(0.05 * i * (c + 1))));
    return clip;
}

// A path in the temp folder of this test process alone, so parallel runs do not collide.
std::filesystem::path scratchPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
}

// Advances the device in 10 ms frames.
void advance(AudioDevice& device, float seconds) {
    const float frame = 0.01f;
    // The half frame keeps rounding errors in the running sum from adding or losing a step: 0.06 s
    // gives 6 updates, since 0.05 + 0.005 is below 0.06 and 0.06 + 0.005 is not.
    for (float done = 0; done + frame / 2 < seconds; done += frame) device.update(frame);
}

// Gives each test a fresh silent device and one voice holding a clip of 0.5 s, not yet playing.
// The times in the tests below are worked out from that length.
class SilentDevice : public ::testing::Test {
protected:
    void SetUp() override {
        device = AudioDevice::open(true);
        ASSERT_TRUE(device->silent());
        clip = device->loadClip(sineClip(0.5f));
        ASSERT_NE(clip, AudioDevice::noClip);
        voice = device->createVoice();
        device->setClip(voice, clip);
    }

    std::unique_ptr<AudioDevice> device;
    ClipId clip = AudioDevice::noClip;
    VoiceId voice = AudioDevice::noVoice;
};

TEST_F(SilentDevice, NonLoopingClipStopsOnceItsLengthHasPlayedAtThatPitch) {
    struct Case {
        float pitch;
        float secondsToEnd;
    };
    // The time to the end is 0.5 s divided by the pitch. The checks lie 0.03 s on either side of
    // it: at pitch 2 the voice still plays at 0.22 s and has stopped at 0.28 s. The same voice
    // serves all three rounds, so the finished one must also have gone back to position 0.
    for (Case c : {Case{1.0f, 0.5f}, Case{2.0f, 0.25f}, Case{0.5f, 1.0f}}) {
        SCOPED_TRACE(c.pitch);
        device->setPitch(voice, c.pitch);
        device->play(voice);
        EXPECT_TRUE(device->isPlaying(voice));
        advance(*device, c.secondsToEnd - 0.03f);
        EXPECT_TRUE(device->isPlaying(voice));
        advance(*device, 0.06f);
        EXPECT_FALSE(device->isPlaying(voice));
        EXPECT_FLOAT_EQ(device->playbackTime(voice), 0.0f);
    }
}

TEST_F(SilentDevice, LoopingClipKeepsPlayingAndWrapsItsPosition) {
    device->setLoop(voice, true);
    device->play(voice);
    // 1.7 s is three full rounds of 0.5 s and 0.2 s of the fourth.
    advance(*device, 1.7f);
    EXPECT_TRUE(device->isPlaying(voice));
    EXPECT_NEAR(device->playbackTime(voice), 0.2f, 0.02f);

    // Clearing the loop in mid-play lets the current round finish: 0.3 s are left, and 0.35 s
    // carries the voice past its end.
    device->setLoop(voice, false);
    advance(*device, 0.35f);
    EXPECT_FALSE(device->isPlaying(voice));
}

TEST_F(SilentDevice, StopStopsAndPlayRestartsFromTheStart) {
    device->play(voice);
    advance(*device, 0.3f);
    device->stop(voice);
    EXPECT_FALSE(device->isPlaying(voice));
    // Time goes on after the stop to show that the voice does not start again by itself.
    advance(*device, 0.1f);
    EXPECT_FALSE(device->isPlaying(voice));

    device->play(voice);
    advance(*device, 0.3f);
    device->play(voice); // while playing: back to the start, a full length to go
    EXPECT_FLOAT_EQ(device->playbackTime(voice), 0.0f);
    // Without the restart the voice would be at 0.75 s and long finished. Counted from the restart
    // it is at 0.45 s, and the next 0.1 s ends it.
    advance(*device, 0.45f);
    EXPECT_TRUE(device->isPlaying(voice));
    advance(*device, 0.1f);
    EXPECT_FALSE(device->isPlaying(voice));
}

TEST_F(SilentDevice, PauseHoldsThePositionAndResumeCarriesOn) {
    device->play(voice);
    advance(*device, 0.2f);
    device->pause(voice);
    EXPECT_FALSE(device->isPlaying(voice));
    // A pause longer than the clip itself: if time still counted, the voice would have run out.
    // After the resume, 0.2 + 0.25 = 0.45 s still plays and 0.55 s does not.
    advance(*device, 1.0f);
    EXPECT_NEAR(device->playbackTime(voice), 0.2f, 0.001f);
    device->resume(voice);
    EXPECT_TRUE(device->isPlaying(voice));
    advance(*device, 0.25f);
    EXPECT_TRUE(device->isPlaying(voice));
    advance(*device, 0.1f);
    EXPECT_FALSE(device->isPlaying(voice));
}

TEST_F(SilentDevice, VoiceWithoutAPlayableClipDoesNotPlay) {
    const VoiceId empty = device->createVoice();
    device->play(empty);
    EXPECT_FALSE(device->isPlaying(empty));

    {
        engine::LogCapture log;
        // An empty clip gets no id, and the reason is logged.
        EXPECT_EQ(device->loadClip(PcmClip{}), AudioDevice::noClip);
        EXPECT_TRUE(log.contains("refusing an empty or malformed clip"));
    }

    device->play(voice);
    device->setClip(voice, clip); // changing the clip stops the voice
    EXPECT_FALSE(device->isPlaying(voice));
    device->play(voice);
    // Unloading a clip stops the voice that plays it and leaves that voice with nothing to play,
    // so the next play has no effect.
    device->unloadClip(clip);
    EXPECT_FALSE(device->isPlaying(voice));
    device->play(voice);
    EXPECT_FALSE(device->isPlaying(voice));
}

TEST_F(SilentDevice, OneShotPlaysOverTheVoiceAndFreesItselfWhenDone) {
    const ClipId shortClip = device->loadClip(sineClip(0.2f));
    device->setPitch(voice, 2.0f);
    device->playOneShot(voice, shortClip);
    // isPlaying speaks only for the voice's own clip, which was not started; isPlayingAnything
    // counts one-shots as well.
    EXPECT_FALSE(device->isPlaying(voice));
    EXPECT_TRUE(device->isPlayingAnything(voice));
    advance(*device, 0.08f);
    EXPECT_TRUE(device->isPlayingAnything(voice));
    // The shot lasts 0.2 / 2 = 0.1 s, so it is still heard at 0.08 s and gone at 0.12 s.
    advance(*device, 0.04f); // the voice's pitch of 2 halves the shot's 0.2 s
    EXPECT_FALSE(device->isPlayingAnything(voice));

    device->playOneShot(voice, shortClip);
    // Stopping the voice also ends the one-shots started on it.
    device->stop(voice);
    EXPECT_FALSE(device->isPlayingAnything(voice));
}

TEST_F(SilentDevice, RecordsEachPlayAndOneShotButNotACliplessVoiceAndKeepsTheLatest) {
    const ClipId shortClip = device->loadClip(sineClip(0.2f));
    const VoiceId empty = device->createVoice();
    device->play(voice);
    device->play(empty);
    device->playOneShot(voice, shortClip);
    device->playOneShot(voice, 9999); // unknown: nothing plays
    // Four calls leave two records, because the voice without a clip and the unknown clip id
    // played nothing.
    ASSERT_EQ(device->playedSounds().size(), 2u);
    EXPECT_EQ(device->playedSounds()[0].voice, voice);
    EXPECT_EQ(device->playedSounds()[0].clip, clip);
    EXPECT_FALSE(device->playedSounds()[0].oneShot);
    EXPECT_EQ(device->playedSounds()[1].clip, shortClip);
    EXPECT_TRUE(device->playedSounds()[1].oneShot);

    // Goes ten past the limit and then adds a normal play, which can be told from the shots by its
    // flag. The size is only required to stay within the limit, so the test does not depend on how
    // many old records are dropped at a time.
    for (size_t i = 0; i < AudioDevice::playedSoundsKept + 10; ++i) device->playOneShot(voice, shortClip);
    device->play(voice);
    EXPECT_LE(device->playedSounds().size(), AudioDevice::playedSoundsKept);
    EXPECT_FALSE(device->playedSounds().back().oneShot) << "the latest play is kept";
    device->clearPlayedSounds();
    EXPECT_TRUE(device->playedSounds().empty());
}

TEST_F(SilentDevice, UnknownOrDestroyedVoiceLogsAndIsIgnored) {
    engine::LogCapture log;
    // The id is used again after the voice is gone. Calls with such an id must log it and change
    // nothing, and so must a valid voice given a clip id that was never handed out.
    device->destroyVoice(voice);
    EXPECT_FALSE(device->hasVoice(voice));
    device->play(voice);
    EXPECT_FALSE(device->isPlaying(voice));
    device->setClip(device->createVoice(), 9999);
    EXPECT_TRUE(log.contains("play on unknown voice " + std::to_string(voice)));
    EXPECT_TRUE(log.contains("unknown clip 9999"));
}

TEST(Wav, WriteThenReadGivesTheSameClip) {
    const auto directory = scratchPath("haulroad_wav_test");
    std::filesystem::create_directories(directory);
    // One mono and one stereo clip at different rates, so a writer or reader that fixes either
    // value fails.
    for (const PcmClip& original : {sineClip(0.25f), sineClip(0.1f, 44100, 2)}) {
        SCOPED_TRACE(original.channels);
        const std::string path = (directory / "round_trip.wav").string();
        std::string error;
        ASSERT_TRUE(engine::writeWav(path, original, &error)) << error;
        const auto read = engine::readWav(path, &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->sampleRate, original.sampleRate);
        EXPECT_EQ(read->channels, original.channels);
        EXPECT_EQ(read->samples, original.samples);
        // The tolerance covers the rounding to whole frames: 5513 / 22050 is 0.250023 s, not
        // exactly 0.25.
        EXPECT_NEAR(read->lengthSeconds(), original.channels == 1 ? 0.25f : 0.1f, 1e-4f);
    }
    std::filesystem::remove_all(directory);
}

// A hand-made RIFF file, so each test can break exactly one thing.
struct RawWav {
    // The defaults describe a valid file: PCM, mono, 8000 Hz, 16 bits. A test overrides only the
    // fields it is about.
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 8000;
    uint16_t bits = 16;
    std::vector<uint8_t> data;
    uint32_t declaredDataSize = 0xFFFFFFFF; // the real size unless set

    // Lays out the file as the fields say and does not check them, so contradictory headers can be
    // written too.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        // RIFF numbers are little-endian: the low byte goes first, and u32 writes its low half
        // before its high half. Bits above the sixteenth are dropped here.
        auto u16 = [&](uint32_t v) {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
        };
        // Bytes in one frame over all channels: 2 channels of 16 bits give 4.
        const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
        tag("RIFF");
        u32(static_cast<uint32_t>(36 + data.size()));
        tag("WAVE");
        tag("LIST"); // an unrelated chunk of odd size, padded, before the format
        // The size says 3 but four bytes follow, because RIFF pads odd chunks to an even length
        // without counting the pad. A reader that skips only 3 would look for "fmt " one byte too
        // early.
        u32(3);
        out.insert(out.end(), {'a', 'b', 'c', 0});
        tag("fmt ");
        u32(16);
        u16(format);
        u16(channels);
        u32(sampleRate);
        u32(sampleRate * block);
        u16(block);
        u16(bits);
        tag("data");
        // The largest 32-bit value means "not set", so the true size is written; another value
        // goes into the header as it is, which is how a truncated file is made.
        u32(declaredDataSize == 0xFFFFFFFF ? static_cast<uint32_t>(data.size()) : declaredDataSize);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

TEST(Wav, ReadsEightBitAndStereoPcm) {
    RawWav eightBit;
    eightBit.bits = 8;
    eightBit.data = {0, 128, 255, 64};
    std::string error;
    auto clip = engine::decodeWav(eightBit.bytes(), "eight.wav", &error);
    ASSERT_TRUE(clip) << error;
    // Eight-bit samples are unsigned with silence at 128, so each becomes (v - 128) * 256: 0 gives
    // -32768, 255 gives 127 * 256 = 32512 and 64 gives -16384.
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{-32768, 0, 32512, -16384}));
    EXPECT_FLOAT_EQ(clip->lengthSeconds(), 4.0f / 8000.0f);

    RawWav stereo;
    stereo.channels = 2;
    // Two frames of left and right, low byte first: 01 00 is 1, FF FF is -1, 00 80 is -32768 and
    // FF 7F is 32767, which covers both ends of the range.
    stereo.data = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F};
    clip = engine::decodeWav(stereo.bytes(), "stereo.wav", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frameCount(), 2u);
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, -1, -32768, 32767}));
}

TEST(Wav, RefusesWhatItCannotPlayWithAClearReason) {
    struct Case {
        const char* what;
        RawWav wav;
        const char* reason;
    };
    // The float file has an unusual sample size as well, yet the reason expected is the format
    // code, so the format has to be judged before the size. The designated initialisers must keep
    // the order of the fields in RawWav.
    RawWav floats{.format = 3, .bits = 32, .data = {0, 0, 0, 0}};
    RawWav deep{.bits = 24, .data = {0, 0, 0}};
    RawWav surround{.channels = 6, .data = std::vector<uint8_t>(12, 0)};
    // The header promises 400 bytes where 4 follow.
    RawWav truncated{.data = {0, 0, 0, 0}, .declaredDataSize = 400};
    for (const Case& c : {Case{"float", floats, "unsupported encoding (format code 3)"},
                          Case{"24-bit", deep, "unsupported sample size 24"},
                          Case{"6 channels", surround, "unsupported channel count 6"},
                          Case{"truncated", truncated, "truncated"}}) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(engine::decodeWav(c.wav.bytes(), "bad.wav", &error));
        // The name passed to decodeWav must lead the message, so a log line tells which file was
        // refused.
        EXPECT_NE(error.find("bad.wav: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    const auto path = scratchPath("haulroad_not_a_wav");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // readWav opens the file.
    std::ofstream(path) << "this is a text file, not sound";
    std::string error;
    EXPECT_FALSE(engine::readWav(path.string(), &error));
    EXPECT_NE(error.find("not a RIFF file"), std::string::npos) << error;
    std::filesystem::remove(path);
    EXPECT_FALSE(engine::readWav(path.string(), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// What a content sound must satisfy: its length lies within the two bounds, and one that loops
// must also join its end to its start without a jump.
struct ContentSound {
    const char* file;
    bool loops;
    float minSeconds;
    float maxSeconds;
};

// Both tests below walk this table, so a new sound is checked only once it has a row here.
const ContentSound contentSounds[] = {
    {"engine_loop.wav", true, 0.5f, 3}, {"gear_shift.wav", false, 0.1f, 1},  {"horn.wav", false, 0.4f, 2},
    {"air_brake.wav", false, 0.3f, 2},  {"crash.wav", false, 0.3f, 2.5f},    {"reverse_beep.wav", true, 0.5f, 2},
    {"alarm.wav", true, 0.3f, 3},       {"award.wav", false, 0.3f, 2.5f},    {"rain.wav", true, 1, 6},
    {"cargo_drop.wav", false, 0.2f, 1}, {"coin.wav", false, 0.2f, 1.5f},     {"fuel_refill.wav", false, 0.5f, 2},
    {"finish.wav", false, 0.5f, 3},     {"brake.wav", false, 0.4f, 1.5f},    {"delivery.wav", false, 0.5f, 2},
    {"ambient.wav", true, 2, 10},       {"music1.wav", true, 8, 15},         {"music2.wav", true, 8, 15},
    {"music3.wav", true, 8, 15},        {"music4.wav", true, 8, 15},         {"thunder.wav", false, 3, 5},
};

std::filesystem::path soundsDirectory() { return std::filesystem::path(HAULROAD_CONTENT_DIR) / "sounds"; }

// Largest sample-to-sample jump among the first and last `window` samples.
int largestStepNearEnds(const std::vector<int16_t>& samples, size_t window) {
    int largest = 0;
    // Needs at least `window` samples, or the index from the end would wrap below zero. A window
    // of 256 compares neighbours among samples 0 to 255 and among the last 256.
    for (size_t i = 1; i < window; ++i) {
        largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
        largest = std::max(largest, std::abs(samples[samples.size() - i] - samples[samples.size() - i - 1]));
    }
    return largest;
}

TEST(SynthesisedSounds, EveryFileParsesWithASensibleLengthAndLevel) {
    uintmax_t totalBytes = 0;
    for (const ContentSound& sound : contentSounds) {
        SCOPED_TRACE(sound.file);
        const auto path = soundsDirectory() / sound.file;
        std::string error;
        const auto clip = engine::readWav(path.string(), &error);
        ASSERT_TRUE(clip) << error;
        totalBytes += std::filesystem::file_size(path);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_GE(clip->lengthSeconds(), sound.minSeconds);
        EXPECT_LE(clip->lengthSeconds(), sound.maxSeconds);
        int peak = 0;
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        for (int16_t s : clip->samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << "too quiet to hear";
        EXPECT_LT(peak, 32000) << "clipped";
        if (sound.loops) {
            // Seamless: the jump from the last sample back to the first is no bigger than
            // the signal's own jumps either side of it.
            const int seam = std::abs(clip->samples.back() - clip->samples.front());
            // If the last sample is 900 and the first 100, the seam of 800 passes only when some
            // step near the ends is at least as large. A bigger jump would be heard as a click
            // each time round.
            EXPECT_LE(seam, largestStepNearEnds(clip->samples, 256));
        }
    }
    // Bounds the whole set together. A second of 16-bit mono at 22050 Hz takes 44100 bytes, so 3
    // MiB hold about 71 s of sound.
    EXPECT_LT(totalBytes, 3u * 1024 * 1024);
}

#ifdef HAULROAD_BINARY
// The committed files are what the generator makes now: editing the tool means regenerating them.
TEST(SynthesisedSounds, GeneratorReproducesTheCommittedFiles) {
    // The generator is looked for beside the game's binary, and a build without it skips the test
    // instead of failing it.
    const auto tool = std::filesystem::path(HAULROAD_BINARY).parent_path() / "synth_sounds";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "synth_sounds is not built at " << tool;
    const auto output = scratchPath("haulroad_synth_test");
    // Clears what an earlier run with the same process id may have left, so stale files cannot
    // pass for fresh ones.
    std::filesystem::remove_all(output);
    // The quotes keep paths with spaces in one piece for the shell.
    const std::string command = "\"" + tool.string() + "\" \"" + output.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const ContentSound& sound : contentSounds) {
        SCOPED_TRACE(sound.file);
        const auto fresh = engine::readWav((output / sound.file).string());
        const auto committed = engine::readWav((soundsDirectory() / sound.file).string());
        ASSERT_TRUE(fresh && committed);
        // The sizes must match before the loop, which uses one index for both clips.
        ASSERT_EQ(fresh->samples.size(), committed->samples.size());
        int largestDifference = 0;
        for (size_t i = 0; i < fresh->samples.size(); ++i)
            largestDifference = std::max(largestDifference, std::abs(fresh->samples[i] - committed->samples[i]));
        // A unit of rounding may differ between compilers' maths libraries.
        EXPECT_LE(largestDifference, 2);
    }
    std::filesystem::remove_all(output);
}
#endif

// OpenAL Soft's "null" backend mixes in real time without any sound hardware.
TEST(OpenAlDevice, PlayingStateFollowsTheRealSource) {
    // OpenAL Soft reads this variable when it starts up, so it has to be set before the device is
    // opened.
    setenv("ALSOFT_DRIVERS", "null", 1);
    engine::LogCapture log;
    auto device = AudioDevice::open(false);
    // Asked for a real output, open can still hand back a silent device. The test would then say
    // nothing about OpenAL, so it is skipped.
    if (device->silent()) GTEST_SKIP() << "OpenAL could not open its null output device";

    const ClipId clip = device->loadClip(sineClip(0.1f));
    const VoiceId voice = device->createVoice();
    device->setClip(voice, clip);
    // These settings have no checks of their own; a call that OpenAL rejects shows up in the error
    // count at the end.
    device->setVolume(voice, 0.5f);
    device->setSpatialBlend(voice, 0.5f);
    device->setPosition(voice, {3, 0, 4});
    device->setDistanceRange(voice, 2, 100);
    device->setListener({0, 1, 0}, {0, 0, 1}, {0, 1, 0});
    device->setMasterVolume(0.8f);

    // Polls every 5 ms and passes the same time to update. The limit keeps a source that never
    // stops from hanging the test, and the result is read afresh after the loop.
    auto waitUntilStopped = [&](std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (device->isPlaying(voice) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            device->update(0.005f);
        }
        return !device->isPlaying(voice);
    };

    device->play(voice);
    EXPECT_TRUE(device->isPlaying(voice));
    EXPECT_TRUE(waitUntilStopped(std::chrono::seconds(5)));

    device->setLoop(voice, true);
    device->play(voice);
    // Three times the clip's length, so only a looping source can still be playing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(device->isPlaying(voice));
    device->stop(voice);
    EXPECT_FALSE(device->isPlaying(voice));

    device->setLoop(voice, false);
    device->setPitch(voice, 2.0f);
    // The shot starts on an idle voice, and the voice's own clip then plays over it. The wait
    // below follows only that clip.
    device->playOneShot(voice, clip, 0.5f);
    EXPECT_TRUE(device->isPlayingAnything(voice));
    device->play(voice);
    EXPECT_TRUE(waitUntilStopped(std::chrono::seconds(5)));

    // The voice goes before its clip, since OpenAL refuses to delete a buffer that a source still
    // holds.
    device->destroyVoice(voice);
    device->unloadClip(clip);
    std::string logged;
    for (const std::string& line : log.lines()) logged += line + "\n";
    EXPECT_EQ(log.count("OpenAL error"), 0u) << logged;
}

} // namespace
