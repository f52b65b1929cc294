// The scenes the engine holds: the persistent scene, the loaded ones, the active one (the scene
// new objects go to) and the load waiting for the next frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Scene.h"

namespace host {

// The state of an asynchronous scene load; a routine waits for it with
// co_await WaitUntil([op] { return op->done; }).
struct SceneLoadOperation {
    std::string name;
    bool done = false;
    bool failed = false;
    Scene* scene = nullptr;
    std::string error;                   // why a refused load was refused (its one log line)
    std::string file;                    // the file system path of the scene file read
    std::vector<std::string> templates;  // content paths of the templates its document builds
};

// A scene load waiting for the start of the next frame. `build` creates the scene's objects
// (with the engine's staging open, so that no lifecycle call runs yet) and returns false when
// the scene cannot be built; nothing of it then stays.
struct SceneLoadRequest {
    std::string name;
    int buildIndex = -1;
    std::string path;
    LoadMode mode = LoadMode::Single;
    std::function<bool(Scene&)> build;
    std::shared_ptr<SceneLoadOperation> operation;
};

class SceneRegistry {
public:
    // Starts with the persistent scene, loaded.
    SceneRegistry();

    Scene& persistent() { return *persistent_; }
    Scene* active() const { return active_; }
    // Sets the active scene without notifying anyone.
    void SetActive(Scene* scene) { active_ = scene; }

    // Loaded scenes in the order they were made, the persistent one last.
    std::vector<Scene*> Loaded() const;
    // A loaded scene by name.
    Scene* Find(std::string_view name) const;
    // A new scene, not yet loaded.
    Scene& Add(std::string name, int buildIndex, std::string path);
    // Frees a scene; when it was the active one, the first other loaded scene (if any) becomes
    // active.
    void Remove(Scene& scene);

    // The load waiting for the next frame, if any.
    std::unique_ptr<SceneLoadRequest> pending;

private:
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* persistent_ = nullptr;
    Scene* active_ = nullptr;
};

}  // namespace host
