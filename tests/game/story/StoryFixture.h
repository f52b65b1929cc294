// Set-up of the story-sequence tests: an engine on a 1920 x 1080 screen, a content folder of the
// test's own with a build list of small scenes (so scene changes through the fader really load),
// and UI elements made by name on one overlay canvas.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/flow/SceneFader.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/data/DataFolder.h"
#include "host/data/Prefs.h"
#include "host/render/Screen.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiText.h"
#include "tests/game/audio/SoundFixture.h"
#include "tests/game/GameScene.h"

namespace storytest {

using gametest::kFrame;

// Builds the folders, the engine and a canvas before each test. A derived fixture runs this SetUp
// before its own set-up and this TearDown after its own clean-up, since the helpers below need the
// engine and the canvas.
class StoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Log::SetConsole(false);
        host::Log::ClearCapture();
        host::Screen::SetSize(1920, 1080);
        content = std::make_unique<soundtest::Content>();
        data = std::make_unique<soundtest::DataFolderScope>("story");
        dataDir = data->dir();
        content->Write("project.json", R"({"buildList": ["Start", "Chapter2", "Level0", "Other"]})");
        // Each listed scene gets a file with one marker object, so Chapter2 holds just
        // "Chapter2Marker".
        for (const char* name : {"Start", "Chapter2", "Level0", "Other"})
            content->Write(std::string("scenes/") + name + ".json",
                           std::string(R"({"objects": [{"name": ")") + name + R"(Marker"}]})");
        engine = std::make_unique<host::Engine>();
        engine->CreateScene("Start", 0);
        // Added after Start is created, so loads begins empty and takes the names of later scenes
        // in the order they load.
        engine->sceneLoaded.Add([this](host::Scene& s, host::LoadMode) { loads.push_back(s.name()); });
        canvas = host::SceneObject::Create("Canvas");
        canvas->AddComponent<host::Canvas>();
        canvas->AddComponent<host::UiRaycastReceiver>();
    }
    void TearDown() override {
        // The engine goes first, while the folders it works on still exist and the listener's
        // captured fixture is still whole.
        engine.reset();
        content.reset();
        data.reset();
        host::Log::SetConsole(true);
    }

    // Without a parent the element hangs directly under the canvas. The scene owns the result, so
    // the pointer is good only as long as its object.
    host::UiRect* Rect(const std::string& name, host::SceneObject* parent = nullptr, host::Vector2 pos = {},
                       host::Vector2 size = {200, 100}) {
        host::SceneObject* o = host::SceneObject::Create(name);
        o->transform().SetParent(&(parent ? parent : canvas)->transform(), false);
        auto* r = o->AddComponent<host::UiRect>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }
    host::UiImage* Image(const std::string& name, host::SceneObject* parent = nullptr) {
        return Rect(name, parent)->object().AddComponent<host::UiImage>();
    }
    host::UiText* Text(const std::string& name, host::SceneObject* parent = nullptr) {
        return Rect(name, parent)->object().AddComponent<host::UiText>();
    }

    void Frames(int n) { engine->RunFrames(n, kFrame); }
    // Runs frames until `done` holds (at most `limit`); the number of frames run.
    template <typename Fn>
    int FramesUntil(Fn&& done, int limit = 2000) {
        // The condition is tested before each frame, so one that already holds returns 0 and runs
        // nothing. It is not tested after the last frame: with a limit of 300, a result of 300
        // does not tell whether it came true in that frame. Callers check the state they waited
        // for.
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            Frames(1);
        }
        return limit;
    }

    std::string dataDir;
    std::unique_ptr<soundtest::DataFolderScope> data;
    std::unique_ptr<soundtest::Content> content;
    std::unique_ptr<host::Engine> engine;
    // Borrowed from the scene, so not to be used once the engine is reset.
    host::SceneObject* canvas = nullptr;
    std::vector<std::string> loads;
};

}  // namespace storytest
