/*
 * Follows a sound from its name to the device and checks when its file is read. Looking up a clip
 * only finds the file; the first play or a question for its length decodes it, and after a play
 * the samples live in the device alone. Each test gets a World over a temporary content folder,
 * with a silent audio device.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A content folder of its own: the game's horn, and a sound file that is no sound.
class ClipLoading : public ::testing::Test {
protected:
    // The folder is filled before the World that points at it is made, and the audio components
    // are registered before a test adds one. The process id in the folder's name keeps parallel
    // runs apart.
    void SetUp() override {
        content_ = fs::temp_directory_path() / ("haulroad-clip-loading-" + std::to_string(getpid()));
        fs::create_directories(content_ / "sounds");
        fs::copy_file(fs::path(HAULROAD_CONTENT_DIR) / "sounds" / "horn.wav", content_ / "sounds" / "horn.wav");
        fs::copy_file(fs::path(HAULROAD_CONTENT_DIR) / "sounds" / "coin.wav", content_ / "sounds" / "coin.wav");
        // The text starts with the right four letters but no WAVE header follows, so the file is
        // found by name and fails only when decoded.
        std::ofstream(content_ / "sounds" / "broken.wav") << "RIFF, but nothing after it";
        WorldOptions options;
        options.contentDir = content_.string();
        world_ = std::make_unique<World>(options);
        registerAudioComponents(world_->registry());
        EngineConfig config;
        config.headless = true;
        installAudio(*world_, config);
    }
    void TearDown() override {
        // The World goes first, so its folder is not deleted while it is still in use.
        world_.reset();
        fs::remove_all(content_);
    }
    // The object is named after its clip. A name without a file leaves the clip null, so callers
    // check it before use.
    AudioSource& source(const std::string& clip) {
        auto& s = world_->createObject(clip).addComponent<AudioSource>();
        s.clip = world_->assets().get<AudioClip>(clip);
        return s;
    }
    fs::path content_;
    std::unique_ptr<World> world_;
};

TEST_F(ClipLoading, ASoundIsReadWhenFirstPlayedNotWhenNamed) {
    AudioSource& horn = source("horn");
    AudioSource& coin = source("coin");
    ASSERT_TRUE(horn.clip && coin.clip);
    world_->runFrames(2);
    EXPECT_FALSE(horn.clip->decoded());
    EXPECT_TRUE(horn.clip->pcm.samples.empty());

    horn.play();
    EXPECT_TRUE(horn.isPlaying());
    EXPECT_TRUE(horn.clip->decoded());
    EXPECT_GT(horn.clip->length(), 0.5f);
    EXPECT_TRUE(horn.clip->pcm.samples.empty()) << "the device holds the samples: no second copy";
    horn.stop();
    horn.play();
    EXPECT_TRUE(horn.isPlaying()) << "played again from the device's copy";
    EXPECT_FALSE(coin.clip->decoded()) << "a sound never played is never read";
    // Measuring one reads it too.
    EXPECT_GT(coin.clip->length(), 0.1f);
    EXPECT_TRUE(coin.clip->decoded());
}

TEST_F(ClipLoading, AMissingFileIsNoClipAndABrokenOneSaysSoOnceAndPlaysNothing) {
    LogCapture log;
    EXPECT_FALSE(world_->assets().get<AudioClip>("absent"));
    EXPECT_TRUE(log.contains("sound 'absent'"));

    AudioSource& broken = source("broken");
    ASSERT_TRUE(broken.clip) << "found; read on first play";
    // A looping source keeps wanting to play, which makes it the case where a failed clip could be
    // retried in each of the five frames. The counts of one below cover those frames and the
    // second play.
    broken.loop = true;
    broken.play();
    world_->runFrames(5);
    broken.play();
    EXPECT_FALSE(broken.isPlaying());
    EXPECT_EQ(log.count("sound 'broken'"), 1u);
    EXPECT_EQ(log.count("refusing an empty or malformed clip"), 1u) << "not offered to the device every frame";
}

} // namespace
