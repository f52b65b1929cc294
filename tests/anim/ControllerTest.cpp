// Controllers read from JSON, and the ones that are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/anim/AnimatorController.h"
#include "host/core/Log.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

TEST(Controller, ReadsLayersStatesTransitionsAndSharedProperties) {
    std::string error;
    // State "Two" is the default although it stands second, clip "B" has no "length", and state
    // "Empty" has no clip; the checks below rest on these three.
    auto c = AnimatorController::Parse(R"({
        "parameters": [{"name": "Speed", "type": "float", "default": 0.5}, {"name": "Go", "type": "trigger"}],
        "clips": [{"name": "A", "length": 2, "curves": [{"component": "P", "field": "alpha", "keys": [[0, 1]]}]},
                  {"name": "B", "curves": [{"component": "P", "field": "tint.a", "keys": [[0, 1]]},
                                           {"component": "P", "field": "alpha", "keys": [[1.5, 0]]}]}],
        "layers": [{"name": "Base", "defaultState": "Two",
                    "states": [{"name": "One", "clip": "A"}, {"name": "Two", "clip": "B", "speed": 2, "loop": false},
                               {"name": "Empty"}],
                    "transitions": [{"from": "One", "to": "Two", "conditions": [{"parameter": "Go", "mode": "if"}]},
                                    {"anyState": true, "to": "One",
                                     "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.1}]}]}]})",
                                       error);
    ASSERT_NE(c, nullptr) << error;
    // FindParameter returns an index into parameters(), not the parameter itself.
    EXPECT_FLOAT_EQ(c->parameters()[c->FindParameter("Speed")].defaultValue, 0.5f);
    ASSERT_EQ(c->clips().size(), 2u);
    // Without a "length", the clip ends at its last key, here alpha's at 1.5.
    EXPECT_FLOAT_EQ(c->clips()[1]->length(), 1.5f);
    const AnimatorLayer& base = c->layers()[0];
    // The state's name has been resolved to its index in the layer.
    EXPECT_EQ(base.defaultState, 1);
    // −1 marks a state without a clip, so the index must be tested before it is used on clips().
    EXPECT_EQ(base.states[2].clip, -1);
    EXPECT_FALSE(base.states[1].loop);
    // A transition is kept with the state it leaves; one from any state has no such owner and goes
    // into the layer's own list.
    EXPECT_EQ(base.states[0].transitions.size(), 1u);
    EXPECT_EQ(base.anyStateTransitions.size(), 1u);
    // alpha is animated by both clips: one property.
    ASSERT_EQ(c->properties().size(), 2u);
    // clipProperties(clip)[curve] leads from a curve to its shared property. Alpha is curve 0 of
    // "A" and curve 1 of "B", so both entries must be the same; tint is the other property.
    EXPECT_EQ(c->clipProperties(0)[0], c->clipProperties(1)[1]);
}

TEST(Controller, ClipFilesAreLoadedByPathAndNamedByFile) {
    fs::path root = fs::temp_directory_path() / ("paperstitch_anim_" + std::to_string(::getpid()));
    fs::create_directories(root / "anim");
    // The asset root is shared by the whole process, so the old one is kept and put back for the
    // tests that follow.
    std::string old = Assets::Root();
    Assets::SetRoot(root.string());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the load reads it.
    std::ofstream(root / "anim/Wave.clip.json") << R"({"length": 0.75})";
    // The clip's path is given from the asset root, not from the controller's own folder. The
    // state then finds it as "Wave", the file name without ".clip.json".
    std::ofstream(root / "anim/Hero.controller.json")
        << R"({"clips": ["anim/Wave.clip.json"], "layers": [{"states": [{"name": "S", "clip": "Wave"}]}]})";
    auto c = Assets::Load<AnimatorController>("anim/Hero.controller.json");
    // Root and folder are cleaned up before the first ASSERT, which would leave the test at once.
    // The checks below therefore read a controller whose files are already gone.
    Assets::SetRoot(old);
    fs::remove_all(root);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->clips().size(), 1u);
    EXPECT_EQ(c->clips()[0]->name(), "Wave");
    EXPECT_FLOAT_EQ(c->clips()[0]->length(), 0.75f);
}

TEST(Controller, RefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // The rows that test a parameter, transition or clip also carry a valid layer, so they cannot
    // be refused for lacking one. In the last row each clip is fine alone, but both animate field
    // "a" of "P", one with a number and one with a text, and a shared property has one kind. That
    // is refused even though no state plays either clip.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"layers": [], "layers": []})", "duplicate member \"layers\""},
        {R"({"layers": []})", "at least one layer"},
        {R"({"layers": [{"states": []}]})", "at least one state"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "listed twice"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "Nope"}]}]})", "no clip \"Nope\""},
        {R"({"layers": [{"defaultState": "Z", "states": [{"name": "A"}]}]})", "defaultState"},
        {R"({"parameters": [{"name": "p", "type": "int"}], "layers": [{"states": [{"name": "A"}]}]})", "\"type\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Q"}]}]})", "\"to\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A"}]}]})", "\"from\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
             "conditions": [{"parameter": "ghost", "mode": "if"}]}]}]})", "names no parameter"},
        {R"({"parameters": [{"name": "f", "type": "float"}], "layers": [{"states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "f", "mode": "if"}]}]}]})",
         "does not fit the float parameter"},
        {R"({"parameters": [{"name": "t", "type": "trigger"}], "layers": [{"states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "t", "mode": "ifNot"}]}]}]})",
         "does not fit the trigger parameter"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "duration": -1}]}]})",
         "\"duration\""},
        {R"({"clips": [{"name": "X", "curves": [{"component": "P", "field": "a", "keys": [[0, 1]]}]},
                       {"name": "Y", "curves": [{"component": "P", "field": "a", "keys": [[0, "s"]]}]}],
             "layers": [{"states": [{"name": "A"}]}]})", "another kind"},
    };
    // The checks in the loop are not fatal, so one run reports every row that fails.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(AnimatorController::Parse(c.json, error), nullptr) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }
}

// The file is valid JSON with a wrong type for "layers", so the reading works and the controller's
// own parsing refuses it. Loading it twice must still log a single line.
TEST(Controller, BrokenFileGivesOneLine) {
    fs::path root = fs::temp_directory_path() / ("paperstitch_anim_bad_" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::string old = Assets::Root();
    Assets::SetRoot(root.string());
    std::ofstream(root / "bad.controller.json") << R"({"layers": 3})";
    // The captured log is shared too, and the count below is right only if it starts empty.
    Log::ClearCapture();
    EXPECT_EQ(Assets::Load<AnimatorController>("bad.controller.json"), nullptr);
    // The second load fails like the first but adds no line, so an object that asks again for a
    // broken file does not flood the log.
    EXPECT_EQ(Assets::Load<AnimatorController>("bad.controller.json"), nullptr);
    Assets::SetRoot(old);
    fs::remove_all(root);
    // Counts captured lines of whatever level, so a new info line on this path would fail here
    // too.
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_TRUE(Log::Contains("[Assets] Could not load AnimatorController \"bad.controller.json\": \"layers\"", LogLevel::Error));
}

}  // namespace
