#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/Game.h"
#include "host/core/BuildPaths.h"
#include "host/core/Log.h"
#include "host/data/JsonValue.h"
#include "tests/TestFiles.h"

using namespace host;
using namespace app;
namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;

class Authoring : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("paperstitch_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    GameOptions Headless(const std::string& scene) {
        GameOptions o;
        o.headless = true;
        o.scene = scene;
        o.width = 320;
        o.height = 180;
        o.dataDir = (dir_ / "data").string();
        return o;
    }
    fs::path dir_;
};

const Json* FindObject(const Json& dump, const std::string& path) {
    for (const Json& obj : dump["objects"])
        if (obj["path"] == path) return &obj;
    return nullptr;
}

}  // namespace

// The smallest playable level of the scene format's guide: it loads without a single warning,
// the player walks right and jumps on the input panel's controls, and the camera follows.
TEST_F(Authoring, TheSmallestPlayableLevelPlays) {
    const fs::path replay = dir_ / "walk.jsonl";
    std::ofstream(replay) << "{\"frame\": 10, \"event\": \"joystick\", \"value\": 1.0}\n"
                             "{\"frame\": 60, \"event\": \"clickUi\", \"name\": \"JumpButton\"}\n";
    GameOptions o = Headless("content/examples/SmallestLevel.json");
    o.replay = replay.string();
    o.frames = 70;
    o.dumpState = (dir_ / "out.json").string();
    Log::ClearCapture();
    ASSERT_EQ(RunGame(o), 0);
    for (const LogLine& line : Log::Captured()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;

    Json dump;
    std::string error;
    ASSERT_TRUE(ParseJsonText(ReadFile(o.dumpState), dump, error)) << error;
    const Json* player = FindObject(dump, "Player");
    const Json* camera = FindObject(dump, "Main Camera");
    ASSERT_TRUE(player && camera);
    const float x = (*player)["position"][0].get<float>();
    const float y = (*player)["position"][1].get<float>();
    EXPECT_GT(x, -6.0f + 1.0f);  // walked right from its start
    EXPECT_GT(y, 0.82f + 0.2f);  // in the air, ten frames after the jump
    // The camera keeps its offset from the player.
    EXPECT_NEAR((*camera)["position"][0].get<float>(), x + 2.0f, 0.5f);
    for (const char* part : {"InputPanel", "EventSystem", "CursorCanvas/Cursor"})
        EXPECT_TRUE(FindObject(dump, part)) << part;
}

// An asset or template that does not exist is one error line naming it: a missing sprite
// leaves its renderer empty and the scene plays; a missing template refuses the scene.
TEST_F(Authoring, AMissingSpriteOrTemplateIsAnErrorLineNamingIt) {
    struct Case {
        const char* entry;
        int exitCode;
        const char* named;
    };
    const Case cases[] = {
        {R"({"name": "Sign", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "sprites/no_such_sign.png"}}]})",
         0, "\"sprites/no_such_sign.png\""},
        {R"({"template": "templates/NoSuchTemplate.json", "name": "Thing"})", 3, "\"templates/NoSuchTemplate.json\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const fs::path scene = dir_ / "Missing.json";
        std::ofstream(scene, std::ios::trunc) << "{\"objects\": [" << c.entry << "]}";
        GameOptions o = Headless(scene.string());
        o.frames = 3;
        Log::ClearCapture();
        EXPECT_EQ(RunGame(o), c.exitCode);
        EXPECT_TRUE(Log::Contains(c.named, LogLevel::Error));
    }
}

// The scene format's guide lists every template, sprite and sound a scene can name.
TEST(AuthoringGuide, ListsEveryTemplateSpriteAndSound) {
    const std::string guide = ReadFile("docs/scene-format.md");
    ASSERT_FALSE(guide.empty());
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator("content/templates"))
        if (entry.path().extension() == ".json") paths.push_back(fs::relative(entry.path(), "content").generic_string());
    // Sprites by their art sources (a build folder may still hold the picture of art since
    // removed), sounds as the build synthesised them.
    for (const auto& entry : fs::directory_iterator("content/art"))
        if (entry.path().extension() == ".svg") paths.push_back("sprites/" + entry.path().stem().string() + ".png");
    for (const auto& entry : fs::directory_iterator(fs::path(kGeneratedContentFolder) / "sounds"))
        paths.push_back("sounds/" + entry.path().filename().string());
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        // Templates by their path, sprites and sounds by their file name.
        const std::string name = path.rfind("templates/", 0) == 0 ? path : fs::path(path).filename().string();
        EXPECT_NE(guide.find("`" + name + "`"), std::string::npos)
            << "docs/scene-format.md does not list " << path << " (add it to \"What a scene can use\")";
    }
}
