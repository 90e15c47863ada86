/*
 * Feeds hand-made SDL device events to AudioDevice and checks when the output falls back to
 * silence and when it opens again. The fixture opens a device on SDL's dummy driver with headless
 * mode off, and closes it afterwards. HandleEvent's result says whether the kind of event is one
 * it takes, not whether anything changed, so each test also looks at deviceId() or isSilent().
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"

using namespace engine;

namespace {

SDL_Event DeviceEvent(Uint32 type, Uint32 which, bool capture = false) {
    // Zeroed first, so the fields not set here hold no stray values.
    SDL_Event e{};
    e.type = type;
    e.adevice.type = type;
    e.adevice.which = which;
    e.adevice.iscapture = capture ? 1 : 0;
    return e;
}

// SDL's dummy driver stands in for the hardware: a real device thread, with events made by hand.
class AudioDeviceHotPlugTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before Open, because SDL reads this variable when its audio subsystem
        // starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        wasHeadless_ = Application::isHeadless();
        Application::SetHeadless(false);
        AudioDevice::Open();
        // TearDown still runs after a skip, so the headless flag is restored on this path too.
        if (AudioDevice::isSilent()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    }
    void TearDown() override {
        AudioDevice::Close();
        Application::SetHeadless(wasHeadless_);
    }
    bool wasHeadless_ = true;
};

TEST_F(AudioDeviceHotPlugTest, AnUnpluggedDeviceFallsBackToSilenceAndANewOneIsTakenUp) {
    const Uint32 playing = AudioDevice::deviceId();
    EXPECT_TRUE(AudioDevice::HandleEvent(DeviceEvent(SDL_AUDIODEVICEREMOVED, playing + 100)));
    EXPECT_EQ(AudioDevice::deviceId(), playing) << "another device going away changes nothing";
    EXPECT_TRUE(AudioDevice::HandleEvent(DeviceEvent(SDL_AUDIODEVICEREMOVED, playing, true)));
    EXPECT_FALSE(AudioDevice::isSilent()) << "a microphone's id is not the output's";

    EXPECT_TRUE(AudioDevice::HandleEvent(DeviceEvent(SDL_AUDIODEVICEREMOVED, playing)));
    EXPECT_TRUE(AudioDevice::isSilent());
    AudioDevice::Advance(0.5);  // the silent device now drives the mix
    EXPECT_TRUE(AudioDevice::HandleEvent(DeviceEvent(SDL_AUDIODEVICEREMOVED, playing)));
    EXPECT_TRUE(AudioDevice::isSilent()) << "a second removal of the same device is harmless";

    EXPECT_TRUE(AudioDevice::HandleEvent(DeviceEvent(SDL_AUDIODEVICEADDED, 0, true)));
    EXPECT_TRUE(AudioDevice::isSilent()) << "a microphone is no output";
    // In an added event SDL's which is a device index, while in a removed event it is the id of an
    // opened device. That is why 0 and 1 serve here and deviceId() serves above.
    EXPECT_TRUE(AudioDevice::HandleEvent(DeviceEvent(SDL_AUDIODEVICEADDED, 0)));
    ASSERT_FALSE(AudioDevice::isSilent());
    const Uint32 again = AudioDevice::deviceId();
    EXPECT_TRUE(AudioDevice::HandleEvent(DeviceEvent(SDL_AUDIODEVICEADDED, 1)));
    EXPECT_EQ(AudioDevice::deviceId(), again) << "a second device while one plays is left alone";
}

TEST_F(AudioDeviceHotPlugTest, OtherEventsAreNotTaken) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(AudioDevice::HandleEvent(key));
}

}  // namespace
