/*
 * Drives the scene loader from JSON files in a temporary content folder through to live objects.
 * Load checks the document at once and returns an operation; a good request stays pending until
 * the next Tick builds the scene and sends the notifications, while a bad one comes back done and
 * failed with one error line and leaves the world alone. Test components append to a shared call
 * list, which is how the order of creation, enabling, start and frame is compared. Templates go
 * through the same document rules and are built either as instances inside a scene or by
 * Instantiate. The last tests use the project's own content and the project settings.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/data/Template.h"
#include "host/render/Camera.h"
#include "tests/data/TempContent.h"
#include "tests/data/TestTypes.h"

using namespace host;
using datatest::Calls;
using datatest::Everything;
using datatest::Probe;
using datatest::Target;

namespace {

// Counts over the whole process, not per engine or test, so a test has to compare it with a value
// taken beforehand.
int g_hookRuns = 0;
bool g_hookSawObjects = false;

}  // namespace

// Registered once for the process and run by the engines that load a scene. It writes to the same
// call list as the components, so its place relative to object creation shows.
HOST_STARTUP_HOOK(DataTestHook, 0) {
    ++g_hookRuns;
    g_hookSawObjects = Engine::Current().ObjectCount() > 0;
    datatest::Calls().push_back("hook");
}

namespace {

// Layers 3 and 5 are the pair the matrix ignores, and the order of the build list gives the
// indexes: Alpha is 0 and Beta is 1.
const char* kProject = R"({
  "tags": ["Player", "Spring"],
  "layers": {"0": "Default", "3": "Ground", "5": "Player"},
  "collisionMatrix": {"ignore": [["Ground", "Player"]]},
  "buildList": ["Alpha", "Beta"]
})";

// The fields on Root name ids that appear further down, such as "leaf" and "hold.target", so
// references can be resolved only after the whole document is known. Everything is disabled and
// Leaf inactive to show that both can still be referred to.
const char* kAlpha = R"({"objects": [
  {"name": "Root", "id": "root", "tag": "Player", "layer": "Player", "position": [1, 2, 3],
   "components": [
     {"type": "EarlyProbe"},
     {"type": "Everything", "id": "root.every", "enabled": false,
      "fields": {"other": "leaf", "target": "hold", "place": "leaf", "count": 9,
                 "onDone": [{"target": "hold.target", "operation": "HitWith", "argument": 2}]}}],
   "children": [
     {"name": "Holder", "id": "hold",
      "components": [{"type": "Target", "id": "hold.target"}, {"type": "Probe"}],
      "children": [{"name": "Leaf", "id": "leaf", "active": false, "scale": [2, 2, 2],
                    "components": [{"type": "Probe"}]}]}]},
  {"name": "Second", "components": [{"type": "Probe", "fields": {"partner": "root"}}]}
]})";

const char* kBeta = R"({"objects": [{"name": "B1", "components": [{"type": "Probe"}]}]})";

// All references stay within the template, and the root id is the same as in the Alpha scene: ids
// belong to their own document. The event targets the component id "coil.target", while the target
// field names the object.
const char* kSpring = R"({"objects": [
  {"name": "Spring", "id": "root", "tag": "Spring",
   "components": [{"type": "Everything",
                   "fields": {"other": "coil", "target": "coil", "place": "root",
                              "onDone": [{"target": "coil.target", "operation": "Hit"}]}}],
   "children": [{"name": "Coil", "id": "coil", "position": [0, 1, 0],
                 "components": [{"type": "Target", "id": "coil.target"},
                                {"type": "Probe", "fields": {"partner": "root"}}]}]}
]})";

// Gives each test a content folder with two scenes and one template, an empty call list and an
// empty log. Members are built in the order they are declared: loader is a reference obtained from
// engine and so must follow it, and content outlives the engine on destruction.
class SceneLoading : public ::testing::Test {
protected:
    void SetUp() override {
        content.Write("project.json", kProject);
        content.Write("scenes/Alpha.json", kAlpha);
        content.Write("scenes/Beta.json", kBeta);
        content.Write("templates/Spring.json", kSpring);
        Calls().clear();
        Log::ClearCapture();
    }

    // Returns copies in log order, so the result stays valid when the capture is cleared and can
    // be compared by index with the requests that failed.
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> out;
        for (const LogLine& l : Log::Captured())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    datatest::TempContent content;
    Engine engine;
    SceneLoader& loader = engine.Service<SceneLoader>();
};

// Checks one loaded scene against the Alpha document piece by piece: the operation's result, scene
// identity, hierarchy, placement, flags and then the resolved references.
TEST_F(SceneLoading, BuildsHierarchyPlacementFlagsAndReferences) {
    auto op = loader.Load("Alpha");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->done);
    EXPECT_EQ(engine.FindByName("Root", true), nullptr);  // built at the start of the next frame
    engine.Tick(1.0f / 60);
    ASSERT_TRUE(op->done);
    EXPECT_FALSE(op->failed);
    ASSERT_NE(op->scene, nullptr);
    EXPECT_EQ(op->scene->name(), "Alpha");
    EXPECT_EQ(op->scene->buildIndex(), 0);
    EXPECT_EQ(op->scene->path(), "scenes/Alpha.json");
    EXPECT_EQ(&engine.ActiveScene(), op->scene);
    // Ground is layer 3 and Player layer 5, the pair that the project's matrix tells to ignore
    // each other.
    EXPECT_FALSE(Layers::Collides(3, 5));
    EXPECT_TRUE(Tags::Known("Spring"));

    SceneObject* root = engine.FindByName("Root");
    SceneObject* holder = engine.FindByName("Holder");
    // The second argument makes the search include inactive objects; Leaf is inactive and would
    // not be found without it.
    SceneObject* leaf = engine.FindByName("Leaf", true);
    ASSERT_TRUE(root && holder && leaf);
    EXPECT_EQ(op->scene->rootCount(), 2u);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(root->transform().localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(holder->transform().parent(), &root->transform());
    EXPECT_EQ(leaf->transform().parent(), &holder->transform());
    EXPECT_FALSE(leaf->activeSelf());
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_EQ(leaf->transform().localScale(), (Vector3{2, 2, 2}));
    // Holder and Leaf give no position, so Leaf stands where Root does. Its own scale of 2 changes
    // its size and not its place.
    EXPECT_EQ(leaf->transform().position(), (Vector3{1, 2, 3}));

    auto* every = root->GetComponent<Everything>();
    ASSERT_NE(every, nullptr);
    EXPECT_FALSE(every->enabled());
    EXPECT_EQ(every->count, 9);
    EXPECT_EQ(every->other.Get(), leaf);
    // The field names the object "hold", yet it holds a component: an object id is resolved to the
    // component of the field's type on that object.
    EXPECT_EQ(every->target.Get(), holder->GetComponent<Target>());
    EXPECT_EQ(every->place.Get(), &leaf->transform());
    EXPECT_EQ(engine.FindByName("Second")->GetComponent<Probe>()->partner.Get(), root);
    // The event carries its argument 2 from the document to HitWith, and it works although the
    // component that owns it is disabled.
    every->onDone.Invoke();
    EXPECT_EQ(holder->GetComponent<Target>()->lastArg, 2);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(SceneLoading, NotificationsAndLifecycleComeInFrameOrder) {
    engine.sceneLoaded.Add([&](Scene& s, LoadMode m) {
        Calls().push_back("loaded:" + s.name() + ":" + std::to_string(s.buildIndex()) + ":" +
                          (m == LoadMode::Single ? "single" : "additive"));
    });
    // Both listeners write to the components' call list, which turns the order between
    // notifications and lifecycle calls into a plain list comparison.
    engine.activeSceneChanged.Add([&](Scene*, Scene& s) { Calls().push_back("active:" + s.name()); });

    loader.Load(0);
    engine.Tick(1.0f / 60);
    // Creation and enable in priority order, then the notifications, then the first frame.
    std::vector<std::string> first = {"hook",          "Root:create",   "Root:enable",   "Holder:create",
                                      "Holder:enable", "Second:create", "Second:enable", "loaded:Alpha:0:single",
                                      "active:Alpha",  "Root:start",    "Holder:start",  "Second:start",
                                      "Root:frame",    "Holder:frame",  "Second:frame"};
    // The start-up hook runs only in the first engine of the process that loads a scene.
    if (Calls().front() != "hook") first.erase(first.begin());
    EXPECT_EQ(Calls(), first);

    Calls().clear();
    loader.Load("Beta");
    engine.Tick(1.0f / 60);
    // Gives the index of the first match, or the list's size when there is none. A missing call
    // therefore sorts after the recorded ones, and a missing "B1:create" would leave the tail
    // below empty and fail there.
    auto pos = [&](const std::string& s) { return std::find(Calls().begin(), Calls().end(), s) - Calls().begin(); };
    // The old scene is gone (disable, then destroy) before the new one is created.
    EXPECT_LT(pos("Root:disable"), pos("Root:destroy"));
    EXPECT_LT(pos("Second:destroy"), pos("B1:create"));
    // Only the part from the first creation on is compared exactly. The teardown before it is
    // checked by relative order, which leaves the order among the old objects open.
    std::vector<std::string> tail(Calls().begin() + pos("B1:create"), Calls().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"B1:create", "B1:enable", "loaded:Beta:1:single", "active:Beta",
                                              "B1:start", "B1:frame"}));
    EXPECT_EQ(engine.FindByName("Root", true), nullptr);
}

TEST_F(SceneLoading, AdditiveLoadsKeepTheActiveScene) {
    int actives = 0;
    std::vector<LoadMode> modes;
    engine.activeSceneChanged.Add([&](Scene*, Scene&) { ++actives; });
    engine.sceneLoaded.Add([&](Scene&, LoadMode m) { modes.push_back(m); });
    loader.Load("Alpha");
    engine.Tick(1.0f / 60);
    loader.Load("Beta", LoadMode::Additive);
    engine.Tick(1.0f / 60);
    EXPECT_EQ(modes, (std::vector<LoadMode>{LoadMode::Single, LoadMode::Additive}));
    // The count is 1 for two loads: only the single load changes the active scene, while the
    // additive one still sends sceneLoaded.
    EXPECT_EQ(actives, 1);
    EXPECT_EQ(engine.ActiveScene().name(), "Alpha");
    ASSERT_EQ(engine.LoadedScenes().size(), 3u);  // Alpha, Beta, the persistent scene
    EXPECT_NE(engine.FindByName("Root"), nullptr);
    EXPECT_EQ(engine.FindByName("B1")->scene()->name(), "Beta");
}

TEST_F(SceneLoading, PersistentObjectsSurviveLoads) {
    loader.Load("Alpha");
    engine.Tick(1.0f / 60);
    SceneObject* root = engine.FindByName("Root");
    // Marking the root takes its children along: Leaf is looked up again after the next load and
    // must still be the object the reference points to.
    engine.MarkPersistent(*root);
    loader.Load("Beta");
    engine.Tick(1.0f / 60);
    // Compares pointers, not names: the object must be the same one carried over, not a rebuilt
    // copy.
    ASSERT_EQ(engine.FindByName("Root"), root);
    EXPECT_TRUE(root->scene()->isPersistent());
    EXPECT_EQ(engine.FindByName("Second", true), nullptr);
    // References inside the persistent tree still hold.
    EXPECT_EQ(root->GetComponent<Everything>()->other.Get(), engine.FindByName("Leaf", true));
    loader.Load("Alpha");
    engine.Tick(1.0f / 60);
    EXPECT_EQ(engine.FindAllWithTag("Player").size(), 2u);  // the kept one and the new one
}

TEST_F(SceneLoading, UnknownNamesAndIndexesChangeNothing) {
    // Queued before the bad requests so the end of the test can show that none of them cancelled
    // or replaced it.
    auto pending = loader.Load("Alpha");
    // A braced list is evaluated from left to right, so the five loads fail in the order written
    // and error line i belongs to case i. Index 2 is the first one past a list of two, and 10 <<
    // 20 is 10485760 bytes.
    const std::pair<std::shared_ptr<SceneLoadOperation>, std::string> cases[] = {
        {loader.Load("Nope"), "[SceneLoader] Scene \"Nope\" is not in the build list."},
        {loader.Load(2), "[SceneLoader] Build index 2 is out of range (the build list has 2 scenes)."},
        {loader.Load(-1), "[SceneLoader] Build index -1 is out of range (the build list has 2 scenes)."},
        {loader.LoadNameOrPath("Gamma"), "[SceneLoader] Scene \"Gamma\" is not in the build list."},
        // A name from outside is quoted cut to a readable length, with its length said.
        {loader.Load(std::string(10 << 20, 'L')),
         "[SceneLoader] Scene \"" + std::string(Log::kQuoteLimit, 'L') + "...\" (10485760 bytes) is not in the build list."},
    };
    ASSERT_EQ(ErrorLines().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // No Tick has run yet: a request that cannot be met is finished by the time Load returns,
        // and its caller has nothing to wait for.
        EXPECT_TRUE(cases[i].first->done);
        EXPECT_TRUE(cases[i].first->failed);
        EXPECT_EQ(ErrorLines()[i], cases[i].second);
    }
    // The good request queued before them still completes.
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(pending->done);
    EXPECT_FALSE(pending->failed);
    EXPECT_EQ(engine.ActiveScene().name(), "Alpha");
}

// Feeds the loader one broken document after another while Alpha is loaded. Each must fail inside
// LoadFile with a single line naming the file, the object path, the component and the field, and
// the loaded scene must come through unchanged.
TEST_F(SceneLoading, BrokenFilesAreRefusedWithOnePreciseLine) {
    loader.Load("Alpha");
    engine.Tick(1.0f / 60);
    const size_t objects = engine.ObjectCount();

    std::string deep = R"({"name": "n0"})";
    // Each pass wraps the text so far in one more parent, so n0 ends up innermost. After 69 passes
    // 70 objects are nested, which is over the limit of 64.
    for (int i = 1; i < 70; ++i) deep = R"({"name": "n)" + std::to_string(i) + R"(", "children": [)" + deep + "]}";

    // One broken document with the message it must give. A message that ends in ": " or starts
    // with "children" is only part of the expected line; the others are compared whole.
    struct Case {
        std::string text;
        std::string message;  // after "<file>: "
    };
    const std::vector<Case> cases = {
        {"{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", "JSON syntax error at line 3, column 18: "},
        {R"([])", "document: expects an object, got an array"},
        {R"({"objects": {}})", "document: needs an \"objects\" array"},
        {R"({"objects": [], "extra": 1})", "document: unknown member \"extra\" (a document has \"format\" and \"objects\")"},
        {R"({"objects": [{"id": "x"}]})", "objects[0]: an object needs a \"name\""},
        {R"({"objects": [{"name": "Root", "colour": 1}]})", "object \"Root\": unknown member \"colour\""},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Nope"}]}]})",
         "object \"Root\": unknown component type \"Nope\""},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Transform"}]}]})",
         "object \"Root\", component Transform: the transform is always there; set \"position\", \"rotation\" and "
         "\"scale\" on the object"},
        {R"({"objects": [{"name": "Root", "children": [{"name": "Child",
             "components": [{"type": "Everything", "fields": {"bogus": 1}}]}]}]})",
         "object \"Root/Child\", component Everything, field \"bogus\": unknown field of Everything"},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Everything", "fields": {"count": "x"}}]}]})",
         "object \"Root\", component Everything, field \"count\": expects an integer, got a string"},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Everything",
             "fields": {"steps": [{}, {"inner": {"count": 0.5}}]}}]}]})",
         "object \"Root\", component Everything, field \"steps[1].inner.count\": expects an integer, got a number"},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Everything", "fields": {"other": "ghost"}}]}]})",
         "object \"Root\", component Everything, field \"other\": unknown id \"ghost\""},
        {R"({"objects": [{"name": "A", "id": "a"}, {"name": "Root",
             "components": [{"type": "Everything", "fields": {"target": "a"}}]}]})",
         "object \"Root\", component Everything, field \"target\": \"a\" has no Target"},
        {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Probe"}]}, {"name": "Root",
             "components": [{"type": "Everything", "fields": {"onDone": [{"target": "a", "operation": "Nope"}]}}]}]})",
         "object \"Root\", component Everything, field \"onDone[0]\": no component of the target has an operation \"Nope\""},
        {R"({"objects": [{"name": "A", "id": "a"}, {"name": "B", "id": "a"}]})",
         "object \"B\": duplicate id \"a\" (also used by object \"A\")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "id": "p"}, {"type": "Target", "id": "p"}]}]})",
         "object \"A\", component Target: duplicate id \"p\" (also used by object \"A\")"},
        {R"({"objects": [{"name": "Root", "tag": "Plyer"}]})",
         "object \"Root\": unknown tag \"Plyer\" (tags are listed in project.json)"},
        {R"({"objects": [{"name": "Root", "layer": "Sky"}]})", "object \"Root\": unknown layer \"Sky\""},
        {R"({"objects": [{"name": "Root", "layer": 32}]})", "object \"Root\": \"layer\" expects a layer name or a number 0..31"},
        {R"({"objects": [{"name": "Root", "rotation": [0, 0, 0, 0]}]})",
         "object \"Root\": \"rotation\" a rotation quaternion may not be zero"},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Probe", "enabled": 1}]}]})",
         "object \"Root\", component Probe: \"enabled\" expects a boolean"},
        {"{\"objects\": [" + deep + "]}", "children nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        content.Write("Broken.json", c.text);
        Log::ClearCapture();
        std::string path = content.Path("Broken.json");
        auto op = loader.LoadFile(path);
        EXPECT_TRUE(op->done && op->failed) << c.message;
        // A refused file must not stay queued, or the next Tick would tear down the current scene
        // for it.
        EXPECT_FALSE(engine.LoadPending());
        ASSERT_EQ(Log::Captured().size(), 1u) << c.message;
        const LogLine& line = Log::Captured()[0];
        EXPECT_EQ(line.level, LogLevel::Error);
        std::string expected = "[SceneLoader] " + path + ": " + c.message;
        // The JSON parser's own wording follows the position, and the nesting error has an object
        // path in front that is not spelled out here. For these two the test looks for the message
        // and checks the file prefix separately.
        if (c.message.ends_with(": ") || c.message.starts_with("children")) {
            EXPECT_NE(line.text.find(c.message), std::string::npos) << line.text;
            EXPECT_EQ(line.text.rfind("[SceneLoader] " + path + ": ", 0), 0u) << line.text;
        } else {
            EXPECT_EQ(line.text, expected);
        }
    }
    // A frame has to pass before counting, since a wrongly queued load would only take effect
    // here.
    engine.Tick(1.0f / 60);
    EXPECT_EQ(engine.ObjectCount(), objects);
    EXPECT_EQ(engine.ActiveScene().name(), "Alpha");

    // Files that are not scene files are refused at once, saying what they are.
    content.Write("AFolder.json/inside.json", kBeta);
    // Opening a pipe for reading waits until someone writes to it, and /dev/zero has no end. The
    // kind of file must be found out before reading, or the loader would hang on either.
    ASSERT_EQ(::mkfifo(content.Path("Pipe.json").c_str(), 0600), 0);
    const std::pair<std::string, std::string> unreadable[] = {
        {content.Path("nothing.json"), "no such file"},
        {content.Path("AFolder.json"), "it is a folder"},
        {content.Path("Pipe.json"), "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
    };
    for (const auto& [path, reason] : unreadable) {
        Log::ClearCapture();
        auto op = loader.LoadFile(path);
        EXPECT_TRUE(op->failed);
        EXPECT_EQ(ErrorLines(),
                  (std::vector<std::string>{"[SceneLoader] " + path + ": the file cannot be read (" + reason + ")"}));
    }
}

// The scene's name comes from the file name without its ending: Loose.json holds the same text as
// Beta.json but loads as "Loose". A file that is in the build list keeps its index, here 1, and
// one that is not gets -1.
TEST_F(SceneLoading, FilesLoadByPathWithTheirBuildIndex) {
    auto op = loader.LoadNameOrPath(content.Path("scenes/Beta.json"));
    engine.Tick(1.0f / 60);
    ASSERT_TRUE(op->scene);
    EXPECT_EQ(op->scene->name(), "Beta");
    EXPECT_EQ(op->scene->buildIndex(), 1);
    content.Write("elsewhere/Loose.json", kBeta);
    op = loader.LoadNameOrPath(content.Path("elsewhere/Loose.json"));
    engine.Tick(1.0f / 60);
    ASSERT_TRUE(op->scene);
    EXPECT_EQ(op->scene->name(), "Loose");
    EXPECT_EQ(op->scene->buildIndex(), -1);
}

// Loads a scene additively from a routine and records the frame in which its wait ended.
class LoaderProbe : public Component {
    HOST_COMPONENT(LoaderProbe, Component)
public:
    uint64_t loadedFrame = 0;
    bool sawScene = false;
    // The result is read only after the wait. The loader fills in op->scene when it builds the
    // scene, so reading it before co_await would give nothing.
    Routine CoLoad() {
        auto op = LoadScene("Beta", LoadMode::Additive);
        co_await WaitForLoad(op);
        loadedFrame = Time::FrameCount();
        sawScene = op->scene != nullptr && FindByName("B1") != nullptr;
    }
};
HOST_REGISTER_COMPONENT(LoaderProbe, 0) {}

TEST_F(SceneLoading, ARoutineWaitsForTheLoad) {
    loader.Load("Alpha");
    engine.Tick(1.0f / 60);
    auto* probe = engine.FindByName("Root")->AddComponent<LoaderProbe>();
    probe->StartRoutine(probe->CoLoad());
    uint64_t frame = Time::FrameCount();
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(probe->sawScene);
    // The single Tick both builds the scene and resumes the routine, so the wait ends in the frame
    // right after the one noted before it and not a frame later.
    EXPECT_EQ(probe->loadedFrame, frame + 1);
}

TEST_F(SceneLoading, StartupHooksRunOnceBeforeTheFirstLoad) {
    // Earlier tests in the same process may have run the hook already, so the checks count from
    // here and not from zero.
    int before = g_hookRuns;
    Engine fresh;  // hooks run per engine
    SceneLoader& l = fresh.Service<SceneLoader>();
    EXPECT_FALSE(l.startupHooksRan());
    l.Load("Alpha");
    // The count goes up inside Load, before any Tick, so hooks can prepare things before the first
    // object exists. Getting the service alone does not run them, as the check above shows.
    EXPECT_EQ(g_hookRuns, before + 1);
    EXPECT_FALSE(g_hookSawObjects);
    fresh.Tick(1.0f / 60);
    l.Load("Beta");
    fresh.Tick(1.0f / 60);
    EXPECT_EQ(g_hookRuns, before + 1);
}

// Hooks run by their numbers, equal numbers by name, whatever order their files were linked in
// (the order they register in).
TEST_F(SceneLoading, StartupHooksRunInTheOrderTheyNameNotTheOrderTheyRegister) {
    // Static because the hooks are lambdas without captures and can only reach variables of static
    // storage. It also stays valid if the hooks are run again after this test.
    static std::vector<std::string> ran;
    StartupHooks::Add("Late", 20, [] { ran.push_back("Late"); });
    StartupHooks::Add("SecondOfTen", 10, [] { ran.push_back("SecondOfTen"); });
    StartupHooks::Add("Early", -5, [] { ran.push_back("Early"); });
    StartupHooks::Add("FirstOfTen", 10, [] { ran.push_back("FirstOfTen"); });
    Engine fresh;
    fresh.Service<SceneLoader>().RunStartupHooks();
    // The numbers sort as -5, 10, 10, 20. The two tens are told apart by name, which puts
    // FirstOfTen ahead although it was added last.
    EXPECT_EQ(ran, (std::vector<std::string>{"Early", "FirstOfTen", "SecondOfTen", "Late"}));
}

// Makes two copies of one template and checks that references and events inside each lead to its
// own objects and not to the template or the other copy. It also covers placement under a parent,
// staging and an empty template pointer.
TEST_F(SceneLoading, TemplateCopiesPointAtThemselves) {
    auto t = Assets::Load<Template>("templates/Spring.json");
    ASSERT_TRUE(t);
    engine.CreateScene("Play");
    SceneObject* holder = engine.CreateObject("Holder");
    holder->transform().SetPosition({10, 0, 0});

    SceneObject* a = Instantiate(t);
    // Creation and enable ran once the whole copy existed.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Coil:create", "Coil:enable"}));
    // The position is given in world space even with a parent: the holder stands at x = 10, so a
    // copy at x = 5 gets the local x 5 - 10 = -5.
    SceneObject* b = Instantiate(t, {5, 0, 0}, Quaternion::Identity(), &holder->transform());
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(a->name(), "Spring");
    EXPECT_EQ(a->tag(), "Spring");
    EXPECT_EQ(b->transform().parent(), &holder->transform());
    EXPECT_EQ(b->transform().position(), (Vector3{5, 0, 0}));
    EXPECT_EQ(b->transform().localPosition(), (Vector3{-5, 0, 0}));

    for (SceneObject* root : {a, b}) {
        // Stays null if the first child is not the Coil, so the assertion below stops the test
        // before anything is read from the wrong object.
        SceneObject* coil = root->transform().GetChild(0)->object().name() == "Coil" ? &root->transform().GetChild(0)->object()
                                                                                    : nullptr;
        ASSERT_NE(coil, nullptr);
        auto* e = root->GetComponent<Everything>();
        EXPECT_EQ(e->other.Get(), coil);
        EXPECT_EQ(e->target.Get(), coil->GetComponent<Target>());
        EXPECT_EQ(e->place.Get(), &root->transform());
        EXPECT_EQ(coil->GetComponent<Probe>()->partner.Get(), root);
    }
    // Only the second copy's event is fired. One hit there and none on the first copy shows that
    // the event's target was also redirected per copy.
    b->GetComponent<Everything>()->onDone.Invoke();
    EXPECT_EQ(b->transform().GetChild(0)->object().GetComponent<Target>()->hits, 1);
    EXPECT_EQ(a->transform().GetChild(0)->object().GetComponent<Target>()->hits, 0);

    // Inside staging nothing runs until it closes.
    Calls().clear();
    // Staging holds back creation and enable calls, so a caller can build several objects and have
    // them all exist before any of their code runs.
    engine.BeginStaging();
    Instantiate(t);
    EXPECT_TRUE(Calls().empty());
    engine.EndStaging();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Coil:create", "Coil:enable"}));
    EXPECT_EQ(Instantiate(std::shared_ptr<Template>()), nullptr);
}

// A load names the templates its document uses: instances, instances inside them and templates
// that fields name, each once.
TEST_F(SceneLoading, ALoadNamesTheTemplatesItsDocumentUses) {
    content.Write("templates/Outer.json", R"({"objects": [{"name": "Outer", "children": [
      {"template": "templates/Spring.json"}, {"template": "templates/Spring.json"}]}]})");
    content.Write("templates/Lone.json", kSpring);
    content.Write("Uses.json", R"({"objects": [
      {"name": "Spawner", "components": [{"type": "Everything", "fields": {"spawn": "templates/Lone.json"}}]},
      {"template": "templates/Outer.json"}
    ]})");
    auto op = loader.LoadFile(content.Path("Uses.json"));
    EXPECT_EQ(op->file, content.Path("Uses.json"));
    // Instances come first, with nested ones after the template that holds them, and templates
    // named by fields follow. Lone is therefore last although the document mentions it first, and
    // Spring, used twice in Outer, is listed once.
    EXPECT_EQ(op->templates,
              (std::vector<std::string>{"templates/Outer.json", "templates/Spring.json", "templates/Lone.json"}));
    engine.Tick(1.0f / 60);
    EXPECT_FALSE(op->failed);
}

// Places the template twice, once with changes and once as it is, so that an override leaking into
// the shared template would show in the second instance. An override without "object" applies to
// the instance's root.
TEST_F(SceneLoading, ScenesPlaceTemplateInstancesWithOverrides) {
    content.Write("Instances.json", R"({"objects": [
      {"name": "Spawner", "id": "spawner",
       "components": [{"type": "Everything", "fields": {"spawn": "templates/Spring.json", "other": "s1", "place": "s1"}}]},
      {"template": "templates/Spring.json", "id": "s1", "name": "Spring A", "position": [3, 0, 0],
       "overrides": [{"type": "Everything", "fields": {"count": 42}},
                     {"object": "Coil", "type": "Probe", "fields": {"partner": "spawner"}}]},
      {"template": "templates/Spring.json", "active": false}
    ]})");
    auto op = loader.LoadFile(content.Path("Instances.json"));
    engine.Tick(1.0f / 60);
    ASSERT_FALSE(op->failed) << (Log::Captured().empty() ? "" : Log::Captured().back().text);
    SceneObject* spawner = engine.FindByName("Spawner");
    SceneObject* a = engine.FindByName("Spring A");
    ASSERT_TRUE(spawner && a);
    auto* se = spawner->GetComponent<Everything>();
    // Compares the pointers: the field and a direct load must share one cached template, not two
    // parsed copies.
    EXPECT_EQ(se->spawn, Assets::Load<Template>("templates/Spring.json"));
    EXPECT_EQ(se->other.Get(), a);
    EXPECT_EQ(se->place.Get(), &a->transform());
    EXPECT_EQ(a->transform().localPosition(), (Vector3{3, 0, 0}));
    EXPECT_EQ(a->GetComponent<Everything>()->count, 42);
    SceneObject* coil = a->transform().Find("Coil") ? &a->transform().Find("Coil")->object() : nullptr;
    ASSERT_NE(coil, nullptr);
    EXPECT_EQ(a->GetComponent<Everything>()->other.Get(), coil);  // the template's own reference
    EXPECT_EQ(coil->GetComponent<Probe>()->partner.Get(), spawner);  // the override
    // This instance gives no name and so keeps the root name from the template. It is inactive,
    // hence the wider search, and the other instance was renamed, so the name fits only this one.
    SceneObject* plain = engine.FindByName("Spring", true);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->activeSelf());
    // 7 is the value the component has when neither the template nor an override sets it; the 42
    // above stays with its own instance.
    EXPECT_EQ(plain->GetComponent<Everything>()->count, 7);

    // A spawned copy from the field.
    SceneObject* spawned = Instantiate(se->spawn);
    EXPECT_EQ(spawned->GetComponent<Everything>()->other.Get(), &spawned->transform().GetChild(0)->object());

    // Mistakes special to instances: members that an instance may not have, overrides that miss
    // their object or component, and wrong values. In the last case "t" stands for the instance's
    // root, and the Target on its child Coil is not searched for.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"objects": [{"template": "templates/Spring.json", "components": []}]})",
         "objects[0]: unknown member \"components\" of a template instance"},
        {R"({"objects": [{"template": "templates/Spring.json", "overrides": [{"object": "Nope", "type": "Probe", "fields": {}}]}]})",
         "object \"Spring\": the template has no object \"Nope\""},
        {R"({"objects": [{"template": "templates/Spring.json", "overrides": [{"type": "Probe", "fields": {}}]}]})",
         "object \"Spring\", component Probe: the template's object \"Spring\" has no Probe"},
        {R"({"objects": [{"template": "templates/Spring.json", "overrides": [{"type": "Everything", "fields": {"count": true}}]}]})",
         "object \"Spring\", component Everything, field \"count\": expects an integer, got a boolean"},
        {R"({"objects": [{"name": "X", "id": "x", "components": [{"type": "Everything", "fields": {"target": "t"}}]},
                         {"template": "templates/Spring.json", "id": "t"}]})",
         "object \"X\", component Everything, field \"target\": \"t\" has no Target"},
    };
    for (auto [text, message] : bad) {
        content.Write("Bad.json", text);
        Log::ClearCapture();
        EXPECT_TRUE(loader.LoadFile(content.Path("Bad.json"))->failed);
        ASSERT_EQ(ErrorLines().size(), 1u) << message;
        EXPECT_EQ(ErrorLines()[0], "[SceneLoader] " + content.Path("Bad.json") + ": " + message);
    }

    // A template that cannot be loaded is one line, the loader's, saying why; also when the
    // failure is remembered from the first time.
    content.Write("NoTemplate.json", R"({"objects": [{"template": "templates/none.json"}]})");
    // The first round meets the failure by reading the file, the second by the remembered result.
    // Both must give the same full line, so the reason has to be remembered with the failure.
    for (int round = 0; round < 2; ++round) {
        Log::ClearCapture();
        EXPECT_TRUE(loader.LoadFile(content.Path("NoTemplate.json"))->failed);
        ASSERT_EQ(ErrorLines().size(), 1u) << ErrorLines().front();
        EXPECT_EQ(ErrorLines()[0], "[SceneLoader] " + content.Path("NoTemplate.json") +
                                       ": objects[0]: template \"templates/none.json\" could not be loaded: "
                                       "templates/none.json: the file cannot be read (no such file)");
    }
}

// "<instance id>/<path>" names an object inside a template instance, also through an instance
// nested in the template, and each id points into its own copy.
TEST_F(SceneLoading, IdsReachIntoTemplateInstances) {
    content.Write("templates/Nest.json", R"({"objects": [{"name": "Nest", "children": [
      {"name": "Inner"}, {"template": "templates/Spring.json", "name": "Sub"}]}]})");
    content.Write("Into.json", R"({"objects": [
      {"template": "templates/Nest.json", "id": "n1", "name": "N1"},
      {"template": "templates/Nest.json", "id": "n2", "name": "N2"},
      {"name": "User", "components": [{"type": "Everything", "fields": {
        "others": ["n1/Inner", "n2/Inner", "n2/"], "target": "n1/Sub/Coil", "place": "n2/Sub",
        "onDone": [{"target": "n2/Sub/Coil", "operation": "Hit"}]}}]}
    ]})");
    auto op = loader.LoadFile(content.Path("Into.json"));
    engine.Tick(1.0f / 60);
    ASSERT_FALSE(op->failed) << (ErrorLines().empty() ? "" : ErrorLines().back());
    SceneObject* n1 = engine.FindByName("N1");
    SceneObject* n2 = engine.FindByName("N2");
    auto* user = engine.FindByName("User")->GetComponent<Everything>();
    ASSERT_TRUE(n1 && n2 && user);
    ASSERT_EQ(user->others.size(), 3u);
    EXPECT_EQ(user->others[0].Get(), &n1->transform().Find("Inner")->object());
    EXPECT_EQ(user->others[1].Get(), &n2->transform().Find("Inner")->object());
    EXPECT_EQ(user->others[2].Get(), n2);  // an empty path is the instance's root
    // The path leads to the object Coil, and the field takes the Target component on it, by the
    // same rule as for plain ids.
    EXPECT_EQ(user->target.Get(), n1->transform().Find("Sub/Coil")->object().GetComponent<Target>());
    EXPECT_EQ(user->place.Get(), n2->transform().Find("Sub"));
    auto* hit = n2->transform().Find("Sub/Coil")->object().GetComponent<Target>();
    const int before = hit->hits;
    user->onDone.Invoke();
    EXPECT_EQ(hit->hits, before + 1);

    // The wording depends on what stands before the slash. For an instance the message says which
    // name it lacks, while "u" is an ordinary object, so "u/Inner" is just an unknown id.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"objects": [{"template": "templates/Nest.json", "id": "n"},
                         {"name": "U", "components": [{"type": "Everything", "fields": {"other": "n/Nope"}}]}]})",
         "object \"U\", component Everything, field \"other\": unknown id \"n/Nope\" (the template instance \"n\" has no object \"Nope\")"},
        {R"({"objects": [{"template": "templates/Nest.json", "id": "n"},
                         {"name": "U", "components": [{"type": "Everything", "fields": {"target": "n/Inner"}}]}]})",
         "object \"U\", component Everything, field \"target\": \"n/Inner\" has no Target"},
        {R"({"objects": [{"name": "U", "id": "u", "components": [{"type": "Everything", "fields": {"other": "u/Inner"}}]}]})",
         "object \"U\", component Everything, field \"other\": unknown id \"u/Inner\""},
    };
    for (auto [text, message] : bad) {
        content.Write("Bad.json", text);
        Log::ClearCapture();
        EXPECT_TRUE(loader.LoadFile(content.Path("Bad.json"))->failed);
        ASSERT_EQ(ErrorLines().size(), 1u) << message;
        EXPECT_EQ(ErrorLines()[0], "[SceneLoader] " + content.Path("Bad.json") + ": " + message);
    }
}

// Both files are refused by the template load itself, which returns null. Without the first check,
// expanding Loop.json would go on without end; the second keeps one root per template, the object
// Instantiate can return.
TEST_F(SceneLoading, TemplatesThatContainThemselvesAreRefused) {
    content.Write("templates/Loop.json", R"({"objects": [{"name": "L", "children": [{"template": "templates/Loop.json"}]}]})");
    content.Write("templates/Two.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    EXPECT_EQ(Assets::Load<Template>("templates/Loop.json"), nullptr);
    EXPECT_TRUE(Log::Contains("the template contains an instance of itself", LogLevel::Error));
    EXPECT_EQ(Assets::Load<Template>("templates/Two.json"), nullptr);
    EXPECT_TRUE(Log::Contains("a template has exactly one root object, this one has 2", LogLevel::Error));
}

// A broken template file named by a scene's field: the scene still loads, the field stays empty,
// and the template's file is named in one error line; spawning from the empty field makes nothing.
TEST_F(SceneLoading, ABrokenTemplateLeavesItsFieldEmptyWithOneLine) {
    const std::pair<const char*, const char*> broken[] = {
        {"{\"objects\": [", "JSON syntax error"},
        {R"({"objects": [{"name": "T", "components": [{"type": "Nope"}]}]})", "unknown component type \"Nope\""},
        {R"({"objects": [{"name": "T", "name": "U"}]})", "duplicate member \"name\""},
    };
    for (auto [text, reason] : broken) {
        SCOPED_TRACE(text);
        // The three rounds reuse one path, and results are cached by path, failures included.
        // Without clearing, later rounds would report the first round's reason.
        Assets::ClearCache();
        content.Write("templates/Broken.json", text);
        content.Write("Uses.json", R"({"objects": [{"name": "U", "components": [{"type": "Everything",
            "fields": {"spawn": "templates/Broken.json"}}]}]})");
        Log::ClearCapture();
        auto op = loader.LoadFile(content.Path("Uses.json"));
        engine.RunFrames(1);
        EXPECT_FALSE(op->failed);
        ASSERT_EQ(ErrorLines().size(), 1u);
        EXPECT_NE(ErrorLines()[0].find("templates/Broken.json"), std::string::npos) << ErrorLines()[0];
        EXPECT_NE(ErrorLines()[0].find(reason), std::string::npos) << ErrorLines()[0];
        // The load is a single one and replaces the scene from the round before, so the component
        // found belongs to this round.
        Everything* e = engine.FindFirst<Everything>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->spawn, nullptr);
        EXPECT_EQ(Instantiate(e->spawn), nullptr);
    }
}

// Seven small templates, each holding eight instances of the next: the fan-out is counted
// while checking, and the file that would build too many objects is refused before any is made.
TEST_F(SceneLoading, TemplateFanOutIsLimited) {
    content.Write("templates/T7.json", R"({"objects": [{"name": "Leaf"}]})");
    // Each file names the template one level up: T6 holds eight of T7, and so on down to T1.
    // Nothing is loaded until all are written, so the names need not resolve yet.
    for (int level = 6; level >= 1; --level) {
        std::string children;
        for (int i = 0; i < 8; ++i)
            children += std::string(i ? ", " : "") + "{\"template\": \"templates/T" + std::to_string(level + 1) + ".json\"}";
        content.Write("templates/T" + std::to_string(level) + ".json",
                      R"({"objects": [{"name": "N", "children": [)" + children + "]}]}");
    }
    content.Write("Fan.json", R"({"objects": [{"template": "templates/T1.json"}]})");
    // One level below the top is still allowed and gives the count to reason from: T1 would build
    // 1 + 8 * 37449 = 299593 objects, nearly three times the limit of 100000.
    auto t2 = Assets::Load<Template>("templates/T2.json");
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->document().builtObjectCount(), 37449u);  // 1 + 8 + 8^2 + ... + 8^5
    const size_t objects = engine.ObjectCount();
    Log::ClearCapture();
    auto op = loader.LoadFile(content.Path("Fan.json"));
    EXPECT_TRUE(op->failed);
    EXPECT_TRUE(Log::Contains("the document would build more than 100000 scene objects", LogLevel::Error));
    // Lets a frame pass so that objects made late would be counted too; the number must be what it
    // was before the load.
    engine.Tick(1.0f / 60);
    EXPECT_EQ(engine.ObjectCount(), objects);
}

// Returns an empty string when the file cannot be opened, and the build list test relies on that
// to notice missing scenes. The paths given to it are relative, so the tests must run from the
// folder that holds content and docs.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The real project: its build list resolves and the documentation's example loads.
class RealContent : public ::testing::Test {
protected:
    void SetUp() override {
        Project::Reset();
        Log::ClearCapture();
    }
    void TearDown() override { Project::Reset(); }
    Engine engine;
};

TEST_F(RealContent, TheProjectSettingsLoadAndTheBuildListResolves) {
    // Loading the scenes themselves needs the game's component types: the scenario tests do it.
    ASSERT_TRUE(Project::Load());
    ASSERT_FALSE(Project::BuildList().empty());
    EXPECT_EQ(Project::BuildList().front(), "Level0");  // the start menu comes first
    // Turns each listed name into its path and reads the file, so an entry with no scene file, or
    // an empty one, fails under its name.
    for (const std::string& name : Project::BuildList())
        EXPECT_FALSE(ReadText("content/" + Project::ScenePath(name)).empty()) << name;
    EXPECT_EQ(Layers::FromName("Pinhole"), 3);
    for (const char* tag : {"Player", "Spring", "FloatingWood", "Water", "Wind", "DoorButton", "PaperAirplane", "MovingPlatform"})
        EXPECT_TRUE(Tags::Known(tag)) << tag;
}

// Cuts the first JSON block after the heading out of the documentation and builds it with the real
// parser, so the written example cannot drift from the format. Renaming the heading or changing
// the fence breaks this test.
TEST_F(RealContent, TheDocumentedExampleLoads) {
    std::string doc = ReadText("docs/scene-format.md");
    size_t heading = doc.find("## Complete example");
    ASSERT_NE(heading, std::string::npos);
    size_t start = doc.find("```json\n", heading);
    ASSERT_NE(start, std::string::npos);
    // Skips the opening fence, which is 8 characters long: three backticks, "json" and the line
    // break.
    start += 8;
    size_t end = doc.find("```", start);
    std::string example = doc.substr(start, end - start);
    // Tags and layer names in a document are checked against the project's lists, so the settings
    // must be in place before parsing.
    Project::Load();
    std::string error;
    auto parsed = SceneDocument::Parse(example, "example", error);
    ASSERT_TRUE(parsed) << error;
    Scene& scene = engine.CreateScene("Example");
    // Build is called directly here, without the loader, so the test has to open and close staging
    // itself to have the objects' code run only after all of them exist.
    engine.BeginStaging();
    auto roots = parsed->Build(scene);
    engine.EndStaging();
    EXPECT_EQ(roots.size(), parsed->rootCount());
    // The text after << is evaluated only when the check fails, so front is not called on an empty
    // log.
    EXPECT_TRUE(Log::Captured().empty()) << Log::Captured().front().text;
    // The button's event reaches the door.
    SceneObject* door = engine.FindByName("Hidden Door", true);
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->activeSelf());
    // The message goes to the button alone; the door can become active only through the event that
    // the example wires between them.
    engine.FindByName("Open Button")->SendMessage("Click");
    EXPECT_TRUE(door->activeSelf());
}

}  // namespace

namespace {

// Loads good settings first, then tries bad ones over them. A refused text must not apply even the
// parts that were read without error, so the good settings are checked again after each attempt.
TEST(ProjectSettings, BadSettingsAreRefusedWholeAndChangeNothing) {
    datatest::TempContent content;
    std::string error;
    ASSERT_TRUE(Project::LoadText(kProject, "project.json", error)) << error;
    // Several texts begin with valid tags or layers and fail later, which would show if settings
    // were taken over piece by piece. "07" is refused although it reads as 7, so one layer cannot
    // be written in two ways, and for "{" the error lies just past the only character, in column
    // 2.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"tags": ["A"], "colour": 1})", "unknown member \"colour\" (tags, layers, collisionMatrix, buildList)"},
        {R"({"tags": ["A", 3]})", "\"tags\" holds a value that is not a name"},
        {R"({"layers": {"32": "Sky"}})", "layer index \"32\" is not a number 0..31"},
        {R"({"layers": {"07": "Sky"}})", "layer index \"07\" is not a number 0..31"},
        {R"({"layers": {"0": "Floor"}})", "layer 0 is \"Default\""},
        {R"({"layers": {"1": "Sky", "2": "Sky"}})", "layer name \"Sky\" is used twice"},
        {R"({"layers": {"1": "Sky"}, "collisionMatrix": {"ignore": [["Sky", "Sea"]]}})",
         "\"ignore\" names a layer that \"layers\" does not: [\"Sky\",\"Sea\"]"},
        {R"({"buildList": ["../secret"]})", "\"buildList\" holds \"../secret\", which is not a plain scene name"},
        {R"({"buildList": ["A", "A"]})", "scene \"A\" is twice in \"buildList\""},
        {"{", "JSON syntax error at line 1, column 2"},
    };
    for (auto [text, message] : cases) {
        EXPECT_FALSE(Project::LoadText(text, "project.json", error)) << text;
        // rfind with position 0 only accepts a match at the start. The syntax error goes on with
        // the parser's own words, so a full comparison would not do.
        EXPECT_EQ(error.rfind(std::string("project.json: ") + message, 0), 0u) << error;
        // The earlier settings stand.
        EXPECT_EQ(Layers::Name(5), "Player");
        EXPECT_TRUE(Tags::Known("Spring"));
        EXPECT_EQ(Project::BuildList(), (std::vector<std::string>{"Alpha", "Beta"}));
    }
    Log::ClearCapture();
    EXPECT_FALSE(Project::Load());  // the temporary content folder has no project.json
    EXPECT_EQ(Log::Captured().size(), 1u);
    EXPECT_TRUE(Log::Contains("[Project] Cannot read", LogLevel::Error));
    EXPECT_TRUE(Log::Contains("(no such file)", LogLevel::Error));
    // Writing a file below it makes project.json a folder, so the same name now fails for a
    // different reason, and the message must say which.
    content.Write("project.json/inside.json", "{}");
    Log::ClearCapture();
    EXPECT_FALSE(Project::Load());
    EXPECT_TRUE(Log::Contains("project.json (it is a folder)", LogLevel::Error));
}

}  // namespace
