// Component, record and asset types with every field kind, for the data tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/Engine.h"
#include "host/core/SceneEvent.h"
#include "host/data/Template.h"

namespace datatest {

// The gap is useful: Angry is the second entry but has the value 3, so code that confuses position
// with value gets a wrong result. The HOST_ENUM list below repeats these numbers and must change
// with them.
enum class Mood { Calm = 0, Angry = 3 };

struct Inner {
    int count = 2;
    std::vector<float> weights;
};

// Nests a record, an enum and an object reference, so reading a list of these goes through several
// field kinds at once. The non-zero defaults show whether a field left out of the data kept its
// initial value.
struct Step {
    float seconds = 1.0f;
    std::string text = "hi";
    Mood mood = Mood::Calm;
    host::Vector3 offset;
    Inner inner;
    host::Ref<host::SceneObject> who;
};

// A small asset type whose loader the tests register.
class Blob : public host::Asset {
public:
    // Shared by the loader registration and AssetType(), so the two cannot drift apart.
    static constexpr const char* kAssetType = "Blob";
    const char* AssetType() const override { return kAssetType; }
    std::string text;
};
// Registers a Blob loader that reads the file's text; files named "missing..." do not load.
void RegisterBlobLoader();

class Target : public host::Component {
    HOST_COMPONENT(Target, host::Component)
    int hits = 0;
    // Set only by HitWith and not registered as a field, so it shows in C++ which argument
    // arrived; Hit leaves it as it was.
    int lastArg = 0;
    void Hit() { ++hits; }
    void HitWith(int n) {
        ++hits;
        lastArg = n;
    }
};

// Carries one member per field kind, plus lists of plain values, references and records. A new
// member is reachable by name only after it is also added to the registration in the .cpp.
class Everything : public host::Component {
    HOST_COMPONENT(Everything, host::Component)
    bool flag = true;
    int count = 7;
    float speed = 1.5f;
    std::string label = "x";
    Mood mood = Mood::Angry;
    host::Vector2 v2{1, 2};
    host::Vector3 v3{1, 2, 3};
    host::Vector4 v4{1, 2, 3, 4};
    host::Quaternion rot;
    host::Color tint{1, 0.5f, 0.25f, 1};
    host::LayerMask mask;
    host::Key key = host::Key::E;
    host::Ref<host::SceneObject> other;
    host::Ref<Target> target;
    host::Ref<host::Transform> place;
    std::shared_ptr<Blob> blob;
    std::vector<float> numbers;
    std::vector<host::Ref<host::SceneObject>> others;
    std::vector<Step> steps;
    Step step;
    host::SceneEvent onDone;
    host::Curve ease = host::Curve::EaseInOut();
    std::shared_ptr<host::Template> spawn;

    // Not registered, so tests read it directly to count Ping calls.
    int pings = 0;
    void Ping() { ++pings; }
    void SetMood(Mood m) { mood = m; }

    bool running() const { return _running; }

private:
    bool _running = false;
};

// Records its lifecycle calls as "name:hook" in Calls().
std::vector<std::string>& Calls();
class Probe : public host::Component {
    HOST_COMPONENT(Probe, host::Component)
    void OnCreate() override { Add("create"); }
    void OnEnable() override { Add("enable"); }
    void OnDisable() override { Add("disable"); }
    void OnBeforeFirstFrame() override { Add("start"); }
    void OnFrame() override { Add("frame"); }
    void OnDestroy() override { Add("destroy"); }
    // The name is read at the time of the call: an object named "A" logs "A:create" first, and a
    // later rename changes the entries that follow.
    void Add(const char* hook) { Calls().push_back(object().name() + ":" + hook); }
    host::Ref<host::SceneObject> partner;
};
// The same at priority -1000.
class EarlyProbe : public Probe {
    // Inherits the logging hooks, so its entries land in the same list as Probe's and their
    // relative order can be compared.
    HOST_COMPONENT(EarlyProbe, Probe)
};

}  // namespace datatest

HOST_ENUM(datatest::Mood, "Mood", {"Calm", 0}, {"Angry", 3})
HOST_RECORD(datatest::Inner)
HOST_RECORD(datatest::Step)
