/*
 * Turns a scene name, build index or file path into a load operation. Each public load runs the
 * start-up hooks first and then works its way to a document read from disk: loading by name goes
 * through loading by index, and LoadNameOrPath picks between those and LoadFile. A document that
 * reads well goes to Queue, which hands the engine a request whose build step fills the scene
 * later. A failure goes to Refused, which returns an operation already marked done and failed
 * instead of null, so a caller can wait on either result in the same way.
 */
#include "host/data/SceneLoader.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "host/core/Asset.h"
#include "host/core/Log.h"
#include "host/data/Project.h"

namespace host {
namespace {

// Kept in running order as hooks register.
std::vector<StartupHooks::Entry>& Hooks() {
    // A function-local static is constructed on first use, so hooks added by static initialisers
    // of other files find the list ready, whatever order those files are initialised in.
    static std::vector<StartupHooks::Entry> hooks;
    return hooks;
}

}  // namespace

void StartupHooks::Add(std::string name, int order, Hook hook) {
    auto& hooks = Hooks();
    // Finds the first entry that must run later. With (10, "A") and (10, "C") present, (10, "B")
    // goes before "C"; an entry equal in both number and name goes after the one already there.
    auto before = std::find_if(hooks.begin(), hooks.end(), [&](const Entry& e) {
        return e.order > order || (e.order == order && e.name > name);
    });
    hooks.insert(before, Entry{std::move(name), order, hook});
}

const std::vector<StartupHooks::Entry>& StartupHooks::All() { return Hooks(); }

void SceneLoader::RunStartupHooks() {
    Project::EnsureLoaded();
    if (hooksRan_) return;
    // Set before the loop, so a hook that loads a scene itself comes back here without starting
    // the hooks again.
    hooksRan_ = true;
    for (const StartupHooks::Entry& entry : Hooks()) {
        // The try sits inside the loop, so a hook that throws a std::exception does not keep the
        // later ones from running.
        try {
            entry.hook();
        } catch (const std::exception& e) {
            Log::Error("[SceneLoader] Start-up hook " + entry.name + " failed: " + e.what());
        }
    }
}

std::shared_ptr<SceneLoadOperation> SceneLoader::Refused(std::string name, const std::string& message) {
    Log::Error("[SceneLoader] " + message);
    auto op = std::make_shared<SceneLoadOperation>();
    op->name = std::move(name);
    op->error = message;
    op->failed = true;
    op->done = true;
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneLoader::Load(std::string_view sceneName, LoadMode mode) {
    RunStartupHooks();
    int index = Project::BuildIndexOf(sceneName);
    if (index < 0) return Refused(std::string(sceneName), "Scene " + Log::Quote(std::string(sceneName)) + " is not in the build list.");
    return Load(index, mode);
}

std::shared_ptr<SceneLoadOperation> SceneLoader::Load(int buildIndex, LoadMode mode) {
    RunStartupHooks();
    const auto& list = Project::BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size()))
        return Refused("", "Build index " + std::to_string(buildIndex) + " is out of range (the build list has " +
                               std::to_string(list.size()) + " scenes).");
    const std::string& name = list[static_cast<size_t>(buildIndex)];
    std::string contentPath = Project::ScenePath(name);
    const std::string file = Assets::Resolve(contentPath);
    if (file.empty()) return Refused(name, contentPath + ": it leaves the content folder");
    std::string error;
    auto doc = SceneDocument::ReadFile(file, contentPath, error);
    if (!doc) return Refused(name, error);
    auto op = Queue(doc, name, buildIndex, contentPath, mode);
    op->file = file;
    op->templates = doc->templatePaths();
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadFile(const std::string& path, LoadMode mode) {
    RunStartupHooks();
    std::string name = std::filesystem::path(path).stem().string();
    std::string error;
    auto doc = SceneDocument::ReadFile(path, path, error);
    if (!doc) return Refused(name, error);
    auto op = Queue(doc, name, Project::BuildIndexOf(name), path, mode);
    op->file = path;
    op->templates = doc->templatePaths();
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadNameOrPath(std::string_view nameOrPath, LoadMode mode) {
    RunStartupHooks();
    // The build list wins: a listed name is loaded from the project even when a file of that name
    // exists.
    if (Project::BuildIndexOf(nameOrPath) >= 0) return Load(nameOrPath, mode);
    std::error_code ec;
    if (nameOrPath.find('/') != std::string_view::npos || nameOrPath.ends_with(".json") ||
        std::filesystem::exists(std::string(nameOrPath), ec))
        return LoadFile(std::string(nameOrPath), mode);
    return Load(nameOrPath, mode);  // refused: not in the build list
}

std::shared_ptr<SceneLoadOperation> SceneLoader::Queue(std::shared_ptr<const SceneDocument> doc, std::string name,
                                                       int buildIndex, std::string path, LoadMode mode) {
    if (Log::DebugEnabled())
        Log::Debug("[SceneLoader] Read " + path + " for scene \"" + name + "\" (build index " + std::to_string(buildIndex) +
                   (mode == LoadMode::Additive ? ", additive" : ", single") + "); it is built at the next frame.");
    SceneLoadRequest request;
    request.name = std::move(name);
    request.buildIndex = buildIndex;
    request.path = std::move(path);
    request.mode = mode;
    // The lambda shares ownership of the document, which keeps it alive until the engine runs the
    // build, after this call has returned.
    request.build = [doc = std::move(doc)](Scene& scene) {
        doc->Build(scene);
        return true;
    };
    lastLoad_ = engine_.QueueSceneLoad(std::move(request));
    return lastLoad_;
}

}  // namespace host
