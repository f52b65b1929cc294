/*
 * Turns the state of the current engine into one JSON document and writes it to a file as indented
 * text. The objects of the loaded scenes go into a single flat array, filled by a recursive walk
 * from each scene root, with hierarchy kept as a slash-separated path and the scene name added
 * after the walk. Prefs, captured log lines and playing audio sources follow as sections of their
 * own. The text is complete before the file write starts, and a failed write is logged and
 * returned as false.
 */
#include "app/StateDump.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/core/Engine.h"
#include "host/core/FileIO.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/data/ComponentJson.h"
#include "host/data/Prefs.h"
#if PAPERSTITCH_HAS_AUDIO
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/audio/AudioSystem.h"
#endif

namespace app {

using namespace host;

namespace {

OrderedJson Vec(Vector3 v) { return OrderedJson::array({JsonFloat(v.x), JsonFloat(v.y), JsonFloat(v.z)}); }
OrderedJson Quat(Quaternion q) {
    return OrderedJson::array({JsonFloat(q.x), JsonFloat(q.y), JsonFloat(q.z), JsonFloat(q.w)});
}

// Depth first in child order, so the order never depends on memory.
void AddObject(const SceneObject& o, const std::string& parentPath, OrderedJson& out) {
    // A root "Level" with a child "Door" gives "Level/Door". Siblings with equal names get equal
    // paths, so a path need not identify one object.
    const std::string path = parentPath.empty() ? o.name() : parentPath + "/" + o.name();
    // Leaving before the recursion drops the whole subtree, not just this object.
    if (o.destroyPending()) return;
    OrderedJson j;
    j["path"] = path;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    const Transform& t = o.transform();
    j["position"] = Vec(t.position());
    j["rotation"] = Quat(t.rotation());
    j["scale"] = Vec(t.lossyScale());
    j["localPosition"] = Vec(t.localPosition());
    OrderedJson comps = OrderedJson::array();
    for (const auto& c : o.components()) comps.push_back(ComponentToJson(*c));
    j["components"] = std::move(comps);
    // Pushed before the children are visited, so a parent precedes its descendants. Only j is
    // moved from; path is still needed below.
    out.push_back(std::move(j));
    for (const Transform* child : t.children()) AddObject(child->object(), path, out);
}

}  // namespace

OrderedJson StateDump() {
    Engine& engine = Engine::Current();
    const TimeState& time = engine.time();
    OrderedJson d;
    d["format"] = "paperstitch-state";
    d["version"] = 1;
    d["frame"] = time.frameCount;
    // The last entry is a difference: game time 12.5 with a scene loaded at 10 gives 2.5.
    d["time"] = {{"game", time.time},
                 {"unscaled", time.unscaledTime},
                 {"frameTime", JsonFloat(time.frameTime)},
                 {"timeScale", JsonFloat(time.timeScale)},
                 {"physicsSteps", time.physicsStepCount},
                 {"sinceSceneLoad", time.time - time.sceneLoadTime}};
    d["seed"] = Random::CurrentSeed();
    d["activeScene"] = engine.ActiveScene().name();

    OrderedJson scenes = OrderedJson::array();
    OrderedJson objects = OrderedJson::array();
    for (Scene* s : engine.LoadedScenes()) {
        scenes.push_back({{"name", s->name()},
                          {"buildIndex", s->buildIndex()},
                          {"path", s->path()},
                          {"persistent", s->isPersistent()},
                          {"rootCount", s->rootCount()}});
        for (const SceneObject* root : s->rootObjects()) {
            size_t before = objects.size();
            AddObject(*root, "", objects);
            // AddObject does not know the scene, so the entries it just appended are tagged here.
            // With 5 objects already listed, a root with two children fills indices 5 to 7, and
            // only those are touched.
            for (size_t i = before; i < objects.size(); ++i) objects[i]["scene"] = s->name();
        }
    }
    d["scenes"] = std::move(scenes);
    d["objects"] = std::move(objects);

    d["prefs"] = Prefs::Shared().ToJson();

    OrderedJson log = OrderedJson::array();
    for (const LogLine& l : Log::Captured()) log.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}});
    d["log"] = std::move(log);

    // Stays an empty array in a build without audio or when no audio system is found, so the
    // "audio" key is present either way.
    OrderedJson audio = OrderedJson::array();
#if PAPERSTITCH_HAS_AUDIO
    if (AudioSystem* a = engine.FindService<AudioSystem>()) {
        for (AudioSource* s : a->PlayingSources()) {
            audio.push_back({{"object", ObjectPath(s->object())},
                             {"clip", s->clip() ? s->clip()->name() : std::string()},
                             {"time", JsonFloat(s->time())},
                             {"volume", JsonFloat(s->volume())},
                             {"pitch", JsonFloat(s->pitch())},
                             {"loop", s->loop()},
                             {"spatialBlend", JsonFloat(s->spatialBlend())}});
        }
    }
#endif
    d["audio"] = std::move(audio);
    return d;
}

bool WriteStateDump(const std::string& path) {
    const std::string text = DumpJson(StateDump(), 2) + "\n";
    std::string error;
    if (!WriteFileAtomically(path, text, error)) {
        Log::Error("[StateDump] Cannot write " + path + ": " + error + ".");
        return false;
    }
    return true;
}

}  // namespace app
