/*
 * Plays sounds through AudioSource components in a running World and checks what reaches the audio
 * device. Each test builds an AudioWorld, sets up objects, runs frames and then reads the source
 * or the silent device behind the AudioSystem. The later tests follow the master volume and the
 * listener's position to the device.
 */
#include "engine/audio/AudioSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct AudioWorld {
    World world;
    // Registration comes first so that tests can add audio components; the headless config gives
    // the silent device.
    AudioWorld() {
        registerAudioComponents(world.registry());
        EngineConfig config;
        config.headless = true;
        installAudio(world, config);
    }
};

TEST(AudioSource, ReportsPlayingThenStoppedOnTheSilentDevice) {
    AudioWorld a;
    ASSERT_TRUE(a.world.system<AudioSystem>()->device().silent());
    auto& source = a.world.createObject("horn").addComponent<AudioSource>();
    source.clip = a.world.assets().get<AudioClip>("horn");
    ASSERT_TRUE(source.clip);
    const float length = source.clip->length();
    source.play();
    EXPECT_TRUE(source.isPlaying());
    // Counts 60 frames to a second and stops three short of the end. The six frames after that
    // pass it by about three, which leaves room for rounding.
    a.world.runFrames(static_cast<int>(length * 60) - 3);
    EXPECT_TRUE(source.isPlaying());
    a.world.runFrames(6);
    EXPECT_FALSE(source.isPlaying());

    source.loop = true;
    source.play();
    a.world.runFrames(static_cast<int>(length * 60 * 3));
    EXPECT_TRUE(source.isPlaying());
    source.stop();
    EXPECT_FALSE(source.isPlaying());
}

TEST(AudioSource, PlayOnAwakeAndDeactivationStop) {
    AudioWorld a;
    GameObject& o = a.world.createObject("music");
    // Switched off before the source is added, so the clip and playOnAwake are in place when
    // activation starts the sound.
    o.setActive(false);
    auto& source = o.addComponent<AudioSource>();
    source.clip = a.world.assets().get<AudioClip>("music1");
    source.loop = true;
    source.playOnAwake = true;
    EXPECT_FALSE(source.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(source.isPlaying());
    o.setActive(false);
    EXPECT_FALSE(source.isPlaying());
}

TEST(AudioSource, MasterVolumeReachesTheDevice) {
    AudioWorld a;
    a.world.setMasterVolume(0);
    // A frame runs between setting the volume and reading it from the device.
    a.world.runFrames(1);
    EXPECT_FLOAT_EQ(a.world.system<AudioSystem>()->device().masterVolume(), 0.0f);
    a.world.setMasterVolume(1);
    a.world.runFrames(1);
    EXPECT_FLOAT_EQ(a.world.system<AudioSystem>()->device().masterVolume(), 1.0f);
}

} // namespace

namespace {

// The ears follow an audio listener when there is one, else the object named "Main Camera".
TEST(AudioSource, ListenerOrMainCameraPlacesTheEars) {
    AudioWorld a;
    GameObject& camera = a.world.createObject("Main Camera");
    camera.transform().setPosition({1, 2, 3});
    a.world.runFrames(1);
    EXPECT_EQ(a.world.system<AudioSystem>()->device().listenerPosition(), glm::vec3(1, 2, 3));
    GameObject& head = a.world.createObject("Head");
    head.transform().setPosition({7, 0, 0});
    head.addComponent<AudioListener>();
    a.world.runFrames(1);
    EXPECT_EQ(a.world.system<AudioSystem>()->device().listenerPosition(), glm::vec3(7, 0, 0));
    // An inactive listener does not count, so the ears go back to the camera at (1, 2, 3) although
    // Head still exists.
    head.setActive(false);
    a.world.runFrames(1);
    EXPECT_EQ(a.world.system<AudioSystem>()->device().listenerPosition(), glm::vec3(1, 2, 3));
}

} // namespace
