// A machine without a sound device: the game mixes on the loopback device instead, says so in one
// line, and plays on.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "host/audio/AudioSystem.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"

using namespace host;

namespace {

// In a child process of its own, where the sound library is set up afresh with a device driver
// list that names no driver there is: no device can open.
TEST(AudioDevice, WithoutASoundDeviceTheMixGoesOnOnTheLoopbackDevice) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        unsetenv("PAPERSTITCH_AUDIO");
        Log::SetConsole(false);
        Log::ClearCapture();
        AudioSystem::SetPreferredOutput(AudioOutput::Device);
        bool ok = false;
        {
            Engine engine;
            AudioSystem& audio = AudioSystem::Get();
            engine.RunFrames(3);
            ok = audio.output() == AudioOutput::Loopback && Log::Count("[Audio]") == 1 &&
                 Log::Count("[Audio] No sound device; mixing on the loopback device.") == 1;
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
