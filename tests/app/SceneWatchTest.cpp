#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "app/SceneWatch.h"
#include "host/core/Log.h"
#include "host/data/SceneLoader.h"
#include "host/render/Camera.h"
#include "tests/data/TempContent.h"

using namespace host;
using namespace app;
namespace fs = std::filesystem;

namespace {

std::string SceneText(float boxX) {
    return R"({"objects": [
      {"name": "Camera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 5}}]},
      {"name": "Box", "position": [)" + std::to_string(boxX) + R"(, 0, 0]},
      {"template": "templates/Crate.json", "position": [0, 2, 0]}
    ]})";
}

std::string Crate(float lidY) {
    return R"({"objects": [{"name": "Crate", "children": [{"name": "Lid", "position": [0, )" + std::to_string(lidY) +
           R"(, 0]}]}]})";
}

class SceneWatching : public ::testing::Test {
protected:
    void SetUp() override {
        content.Write("project.json", R"({"buildList": []})");
        content.Write("templates/Crate.json", Crate(1));
        content.Write("scenes/Watched.json", SceneText(1));
        Log::ClearCapture();
        const std::string path = content.Path("scenes/Watched.json");
        auto op = loader.LoadFile(path);
        engine.Tick(1.0f / 60);
        ASSERT_TRUE(op->done && !op->failed);
        watch.Watch(*op);
        watch.SetWallClock([this] { return wall; });
    }

    // A poll at `t` seconds of both the run's clock and the wall clock.
    void PollAt(double t) {
        wall = t;
        watch.Poll(t);
    }

    // Saves a file with a modification time of its own (two saves in one clock tick would
    // otherwise look the same).
    void Save(const std::string& relative, const std::string& text) {
        content.Write(relative, text);
        fs::last_write_time(content.Path(relative), base + std::chrono::seconds(++saves));
    }
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> out;
        for (const LogLine& l : Log::Captured())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }
    float X(const char* name) {
        SceneObject* o = engine.FindByName(name, true);
        return o ? o->transform().position().x : std::nanf("");
    }

    datatest::TempContent content;
    Engine engine;
    SceneLoader& loader = engine.Service<SceneLoader>();
    SceneWatch watch{engine};
    fs::file_time_type base = fs::file_time_type::clock::now();
    int saves = 0;
    double wall = 0;
};

}  // namespace

// A save is read once it has settled (a half-written file is never read), rebuilds the scene
// and leaves the camera where the player had it; a template's save reloads too; a bad save is
// refused once, on screen and in the log, with the old scene running, until the next good save;
// a scene the game loads is watched in its place.
TEST_F(SceneWatching, SavesReloadInPlaceKeepingTheCamera) {
    EXPECT_EQ(watch.watchedCount(), 2u);  // the scene file and its template
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    camera->transform().SetPositionAndRotation({4, 1, -10}, Quaternion::Euler(0, 0, 10));
    camera->orthographicSize = 7;

    Save("scenes/Watched.json", R"({"objects": [)");  // the first half of a save
    PollAt(1.0);
    Save("scenes/Watched.json", SceneText(6));
    PollAt(1.15);
    PollAt(1.3);  // not settled yet
    engine.Tick(1.0f / 60);
    EXPECT_FLOAT_EQ(X("Box"), 1);
    PollAt(1.45);
    engine.Tick(1.0f / 60);
    EXPECT_FLOAT_EQ(X("Box"), 6);
    EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front();
    camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->transform().position().x, 4, 1e-5);
    EXPECT_NEAR(camera->transform().position().y, 1, 1e-5);
    EXPECT_NEAR(camera->transform().rotation().z, Quaternion::Euler(0, 0, 10).z, 1e-5);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 7);
    EXPECT_TRUE(watch.refusal().empty());

    Save("templates/Crate.json", Crate(3));
    PollAt(2.0);
    PollAt(2.3);
    engine.Tick(1.0f / 60);
    SceneObject* lid = engine.FindByName("Lid", true);
    ASSERT_NE(lid, nullptr);
    EXPECT_FLOAT_EQ(lid->transform().localPosition().y, 3);
    EXPECT_TRUE(ErrorLines().empty()) << ErrorLines().front();

    SceneObject* box = engine.FindByName("Box", true);
    Save("scenes/Watched.json", R"({"objects": [{"name": "Box", "colour": "red"}]})");
    PollAt(4.0);
    PollAt(4.3);
    engine.Tick(1.0f / 60);
    PollAt(5.0);  // the refused save is not read again
    engine.Tick(1.0f / 60);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_NE(ErrorLines()[0].find("colour"), std::string::npos) << ErrorLines()[0];
    EXPECT_NE(watch.refusal().find("colour"), std::string::npos) << watch.refusal();
    EXPECT_EQ(engine.FindByName("Box", true), box);  // the old scene runs on

    Save("scenes/Watched.json", SceneText(2));
    PollAt(6.0);
    PollAt(6.3);
    engine.Tick(1.0f / 60);
    EXPECT_FLOAT_EQ(X("Box"), 2);
    EXPECT_TRUE(watch.refusal().empty());

    // The game loads another scene: its file is the one watched now.
    content.Write("scenes/Next.json", R"({"objects": [{"name": "Plank", "position": [1, 0, 0]}]})");
    loader.LoadFile(content.Path("scenes/Next.json"));
    engine.Tick(1.0f / 60);
    EXPECT_EQ(watch.watchedCount(), 1u);
    Save("scenes/Next.json", R"({"objects": [{"name": "Plank", "position": [5, 0, 0]}]})");
    PollAt(7.0);
    PollAt(7.3);
    engine.Tick(1.0f / 60);
    EXPECT_FLOAT_EQ(X("Plank"), 5);
    EXPECT_EQ(engine.FindByName("Box", true), nullptr);
}

// A headless run plays its frames far faster than real time: a save written as "truncate, then
// write" is not read half-written however many frames of game time pass in between; it is read
// once it has stood still for the settle time on the wall clock.
TEST(SceneWatchHeadless, ASaveSettlesByWallClockTimeNotGameTime) {
    datatest::TempContent content;
    content.Write("project.json", R"({"buildList": []})");
    content.Write("templates/Crate.json", Crate(1));
    content.Write("scenes/Watched.json", SceneText(1));
    Engine engine;
    SceneLoader& loader = engine.Service<SceneLoader>();
    SceneWatch watch(engine);  // on the real wall clock
    auto op = loader.LoadFile(content.Path("scenes/Watched.json"));
    engine.Tick(1.0f / 60);
    ASSERT_TRUE(op->done && !op->failed);
    watch.Watch(*op);
    Log::ClearCapture();

    const fs::path file = content.Path("scenes/Watched.json");
    const auto base = fs::file_time_type::clock::now();
    content.Write("scenes/Watched.json", "");  // truncated: the writer has not written yet
    fs::last_write_time(file, base + std::chrono::seconds(1));
    double gameTime = 10.0;
    for (int frame = 0; frame < 120; ++frame, gameTime += 1.0 / 60) {  // two seconds of game time
        watch.Poll(gameTime);
        engine.Tick(1.0f / 60);
    }
    content.Write("scenes/Watched.json", SceneText(6));
    fs::last_write_time(file, base + std::chrono::seconds(2));
    for (int frame = 0; frame < 60; ++frame, gameTime += 1.0 / 60) {
        watch.Poll(gameTime);
        engine.Tick(1.0f / 60);
    }
    for (const LogLine& l : Log::Captured()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    EXPECT_TRUE(watch.refusal().empty()) << watch.refusal();

    std::this_thread::sleep_for(std::chrono::duration<double>(SceneWatch::kSettleSeconds + 0.05));
    for (int frame = 0; frame < 12; ++frame, gameTime += 1.0 / 60) {
        watch.Poll(gameTime);
        engine.Tick(1.0f / 60);
    }
    SceneObject* box = engine.FindByName("Box", true);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->transform().position().x, 6);
    for (const LogLine& l : Log::Captured()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}
