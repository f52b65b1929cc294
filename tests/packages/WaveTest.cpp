// The wave-alignment component rides the wave surface while enabled.
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/packages/WaveAlign.h"

using namespace host;

namespace {

class Waves : public ::testing::Test {
protected:
    Waves() {
        engine.CreateScene("Waves");
        SceneObject* water = engine.CreateObject("water");
        water->transform().SetPosition({0, 1, 0});
        surface = water->AddComponent<WaveSurface>();
        surface->amplitude = 0.5f;
        surface->wavelength = 4.0f;
        surface->speed = 1.0f;
        SceneObject* plank = engine.CreateObject("plank");
        plank->transform().SetPosition({1.5f, 3, 0});
        ride = plank->AddComponent<WaveAlign>();
        // A rate of 0 puts the plank exactly on the surface in each frame. The height test needs
        // that, as any smoothing would lag behind the wave.
        ride->followRate = 0.0f;
    }
    // Computes the height apart from the component: water level 1 plus a sine travelling towards
    // +x. The speed is 1 and so does not appear. For x = 1.5 at time 0.5 the sine's angle is a
    // quarter turn, giving 1.5. Call it after the frames have run, since it reads the current game
    // time.
    float Expected(float x) const {
        return 1.0f + 0.5f * std::sin(2.0f * kPi * (x - static_cast<float>(Time::GameTime())) / 4.0f);
    }

    Engine engine;
    WaveSurface* surface = nullptr;
    WaveAlign* ride = nullptr;
};

TEST_F(Waves, RidesTheSurfaceHeightAsTheWaveTravels) {
    for (int i = 0; i < 5; ++i) {
        engine.RunFrames(7, 1.0f / 60.0f);
        EXPECT_NEAR(ride->transform().position().y, Expected(1.5f), 1e-4f);
    }
    EXPECT_FLOAT_EQ(ride->transform().position().x, 1.5f);
    ride->alignToSlope = true;
    engine.RunFrames(1, 1.0f / 60.0f);
    float slope = surface->Slope(1.5f);
    // Euler angles are compared in the range from 0 to 360, so a downward slope of -10 degrees has
    // to be expected as 350.
    EXPECT_NEAR(ride->transform().eulerAngles().z, std::fmod(std::atan(slope) * kRad2Deg + 360.0f, 360.0f), 1e-2f);
}

TEST_F(Waves, DisabledItLeavesTheObjectAlone) {
    ride->SetEnabled(false);
    engine.RunFrames(10, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ride->transform().position().y, 3.0f);
}

TEST_F(Waves, FollowRateClosesTheGapSmoothly) {
    ride->followRate = 6.0f;
    surface->amplitude = 0.0f;  // a flat surface at y = 1
    engine.RunFrames(1, 0.1f);
    // The gap starts at 3 - 1 = 2 and shrinks by exp(-rate * dt) = exp(-0.6), about 0.549, leaving
    // the plank near 2.098 after one frame.
    EXPECT_NEAR(ride->transform().position().y, 1.0f + 2.0f * std::exp(-0.6f), 1e-4f);
    engine.RunFrames(30, 0.1f);
    EXPECT_NEAR(ride->transform().position().y, 1.0f, 1e-3f);
}

TEST(WavesAlone, WithoutASurfaceOneWarningAndNoMove) {
    Engine engine;
    engine.CreateScene("Dry");
    SceneObject* o = engine.CreateObject("plank");
    o->transform().SetPosition({0, 2, 0});
    o->AddComponent<WaveAlign>();
    // Cleared after the setup so that only messages from the five frames count; one warning in
    // total means it is not repeated per frame.
    Log::ClearCapture();
    engine.RunFrames(5, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(o->transform().position().y, 2.0f);
    EXPECT_EQ(Log::Count("[WaveAlign] \"plank\" has no wave surface to ride."), 1u);
}

}  // namespace
