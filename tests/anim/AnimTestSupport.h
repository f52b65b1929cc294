// Small components and helpers for the animation tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/anim/Animator.h"
#include "host/core/Engine.h"

namespace animtest {

enum class Mood { Calm = 0, Angry = 1 };

// An asset kind of the tests' own, standing for sprites: loaded by path, one object per path.
class Picture : public host::Asset {
public:
    static constexpr const char* kAssetType = "TestPicture";
    const char* AssetType() const override { return kAssetType; }
};

// Fields of every kind a clip drives, and operations animation events call.
class Puppet : public host::Component {
    HOST_COMPONENT(Puppet, host::Component)
    float alpha = 1.0f;
    host::Color tint = host::Color::White();
    host::Vector2 offset{};
    bool flag = false;
    int count = 0;
    std::string label;
    Mood mood = Mood::Calm;
    std::shared_ptr<Picture> picture;
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void Note(std::string s) { calls.push_back("Note:" + s); }
    void Amount(float v) { calls.push_back("Amount:" + std::to_string(v)); }
};

constexpr float kFrame = 1.0f / 60.0f;

// An engine, one object with an animator (and a puppet), and the controller given as JSON.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { engine.reset(); }
    // Parses the controller (failing the test when it does not parse) and gives it to the animator.
    void Use(const std::string& controllerJson);
    void Run(int frames) { engine->RunFrames(frames, kFrame); }

    std::unique_ptr<host::Engine> engine;
    host::SceneObject* obj = nullptr;
    host::Animator* anim = nullptr;
    Puppet* puppet = nullptr;
};

}  // namespace animtest

HOST_ENUM(animtest::Mood, "Mood", {"Calm", 0}, {"Angry", 1})
