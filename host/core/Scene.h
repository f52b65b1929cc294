// A loaded scene: its name, build index and root objects in scene order.
#pragma once

#include <string>
#include <vector>

namespace host {

class SceneObject;

enum class LoadMode { Single, Additive };

class Scene {
public:
    const std::string& name() const { return name_; }
    // Position in the build list, or -1 for scenes outside it (files, the persistent scene).
    int buildIndex() const { return buildIndex_; }
    // The scene file it came from, if any.
    const std::string& path() const { return path_; }
    bool isLoaded() const { return loaded_; }
    bool isPersistent() const { return persistent_; }
    const std::vector<SceneObject*>& rootObjects() const { return roots_; }
    size_t rootCount() const { return roots_.size(); }

private:
    friend class Engine;
    friend class SceneRegistry;
    friend class SceneObject;
    friend class Transform;
    Scene(std::string name, int buildIndex, std::string path, bool persistent)
        : name_(std::move(name)), buildIndex_(buildIndex), path_(std::move(path)), persistent_(persistent) {}

    void AddRoot(SceneObject* o);
    void RemoveRoot(SceneObject* o);

    std::string name_;
    int buildIndex_ = -1;
    std::string path_;
    bool loaded_ = false;
    bool persistent_ = false;
    std::vector<SceneObject*> roots_;
};

}  // namespace host
