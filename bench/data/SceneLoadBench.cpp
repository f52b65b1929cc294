// Loading a scene of 2,000 objects (goal: under 20 ms in a Release build): reading and checking
// the file, then building, creating and enabling it at the start of a frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/core/Log.h"
#include "host/data/SceneLoader.h"

namespace bench {

// A typical scene-set component: a few values, a vector, a colour and references.
class Mover : public host::Component {
    HOST_COMPONENT(Mover, host::Component)
    float speed = 1.0f;
    int mode = 0;
    host::Vector3 offset;
    host::Color tint = host::Color::White();
    host::Ref<host::SceneObject> target;
    host::Ref<host::Transform> anchor;
    std::vector<float> weights;
};
// MakeScene writes a value for each field registered here, so a change to these names has to be
// made in its text too. bench/Mover.h defines a different bench::Mover, so it can't be included in
// this program.
HOST_REGISTER_COMPONENT(Mover, 0) {
    HOST_FIELD(t, speed);
    HOST_FIELD(t, mode);
    HOST_FIELD(t, offset);
    HOST_FIELD(t, tint);
    HOST_FIELD(t, target);
    HOST_FIELD(t, anchor);
    HOST_FIELD(t, weights);
}

class Marker : public host::Component {
    HOST_COMPONENT(Marker, host::Component)
    std::string label;
    bool on = true;
};
// The groups' markers give only a label and leave `on` out; the items' markers set both.
HOST_REGISTER_COMPONENT(Marker, 0) {
    HOST_FIELD(t, label);
    HOST_FIELD(t, on);
}

// 200 groups of one parent and nine children: 2,000 objects, 3,800 components, 1,800 references.
std::string MakeScene() {
    std::string s = "{\"format\": 1, \"objects\": [\n";
    // Counts every object, groups included: group 0 takes 0 and its items 1 to 9, group 1 takes 10
    // and its items 11 to 19. That keeps the item names unique.
    int n = 0;
    for (int g = 0; g < 200; ++g) {
        if (g) s += ",\n";
        // Only groups have an id. Each item names its group's id in both `target` and `anchor`, so
        // one id is resolved once as an object and once as a transform.
        std::string gid = "g" + std::to_string(g);
        // The number is joined to the text \".5\", so group 7 stands at x 7.5.
        s += "{\"name\": \"Group " + std::to_string(g) + "\", \"id\": \"" + gid + "\", \"position\": [" + std::to_string(g) +
             ".5, 0, 0], \"components\": [{\"type\": \"Marker\", \"fields\": {\"label\": \"group\"}}], \"children\": [";
        ++n;
        for (int c = 0; c < 9; ++c, ++n) {
            if (c) s += ",";
            s += "\n  {\"name\": \"Item " + std::to_string(n) + "\", \"layer\": 1, \"position\": [0, " + std::to_string(c) +
                 ", 0.25], \"rotation\": [0, 0, 0, 1], \"components\": [{\"type\": \"Mover\", \"fields\": {\"speed\": 2.5, "
                 "\"mode\": 3, \"offset\": [0.1, 0.2, 0.3], \"tint\": [1, 0.5, 0.25, 1], \"target\": \"" + gid +
                 "\", \"anchor\": \"" + gid + "\", \"weights\": [0.5, 0.25]}}, {\"type\": \"Marker\", \"fields\": "
                 "{\"label\": \"item\", \"on\": false}}]}";
        }
        s += "]}";
    }
    s += "\n]}\n";
    return s;
}

struct Fixture {
    Fixture() {
        host::Log::SetConsole(false, host::LogLevel::Error);
        std::string dir = (std::filesystem::temp_directory_path() / "paperstitch-bench-XXXXXX").string();
        // mkdtemp replaces the X's inside `dir` itself, so the path can only be put together after
        // it has succeeded.
        if (mkdtemp(dir.data())) path = dir + "/Big.json";
        text = MakeScene();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a benchmark opens it.
        std::ofstream(path) << text;
    }
    // Removes the whole directory made for this fixture, not just the scene file.
    ~Fixture() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }
    std::string path;
    std::string text;
};

void BM_LoadScene2000Objects(benchmark::State& state) {
    // Making the text and writing the file happen before the loop and are not timed.
    Fixture f;
    host::Engine engine;
    host::SceneLoader& loader = engine.Service<host::SceneLoader>();
    for (auto _ : state) {
        auto op = loader.LoadFile(f.path, host::LoadMode::Additive);
        // The load is finished by this frame, so op->scene is looked at only after it.
        engine.Tick(1.0f / 60);
        if (!op->scene || op->scene->rootCount() != 200) state.SkipWithError("the scene did not load");
        // Loading is additive, so without the unload the scenes would pile up from one iteration
        // to the next. The unload and the frame after it stay out of the measured time.
        state.PauseTiming();
        engine.UnloadScene(*op->scene);
        engine.Tick(1.0f / 60);
        state.ResumeTiming();
    }
    state.counters["objects"] = 2000;
    state.counters["bytes"] = static_cast<double>(f.text.size());
}
BENCHMARK(BM_LoadScene2000Objects)->Unit(benchmark::kMillisecond);

// The parts: reading and checking the text alone, and building a checked document.
void BM_CheckScene2000Objects(benchmark::State& state) {
    Fixture f;
    // The document and the error text live inside the loop, so freeing them is part of the time,
    // as it is in BM_ReadJson2000Objects.
    for (auto _ : state) {
        std::string error;
        auto doc = host::SceneDocument::Parse(f.text, "Big.json", error);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_CheckScene2000Objects)->Unit(benchmark::kMillisecond);

// Of the checking, the share of reading the JSON text into a document tree (made and freed).
void BM_ReadJson2000Objects(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        host::Json doc;
        std::string error;
        benchmark::DoNotOptimize(host::ParseJsonText(f.text, doc, error));
    }
}
BENCHMARK(BM_ReadJson2000Objects)->Unit(benchmark::kMillisecond);

void BM_BuildScene2000Objects(benchmark::State& state) {
    Fixture f;
    host::Engine engine;
    std::string error;
    // Parsed once, outside the timing; each iteration builds a fresh scene from the same document.
    auto doc = host::SceneDocument::Parse(f.text, "Big.json", error);
    for (auto _ : state) {
        host::Scene& scene = engine.CreateScene("Big");
        // Beginning and ending the staging is timed together with the build, and so is creating
        // the empty scene. Only the clean-up is left out.
        engine.BeginStaging();
        doc->Build(scene);
        engine.EndStaging();
        state.PauseTiming();
        engine.UnloadScene(scene);
        engine.Tick(1.0f / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildScene2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace bench

// Supplies the program's main, which runs the four benchmarks registered above.
BENCHMARK_MAIN();
