// Scene loading by build-list name, build index or file path, replacing the loaded scenes or
// added to them. A load reads and checks the whole file first: a broken file is refused with one
// error line and changes nothing (the operation ends as failed). A good one is queued with the
// engine and completes at the start of the next frame: its objects are built with the engine's
// staging open, then created and enabled in priority order, then the engine raises the
// scene-loaded notification and the active-scene change.
//
//   auto op = host::LoadScene("Level1");
//   co_await host::WaitForLoad(op);
//
// (GCC 12 destroys a lambda with non-trivial captures that is written inside a co_await
// expression twice, so `co_await WaitUntil([op] { ... })` with the shared pointer captured by
// copy corrupts memory there; WaitForLoad builds the condition outside the coroutine.)
//
// Start-up hooks run once per engine, before its first scene load, in ascending order of the
// number each one gives (hooks of the same number by name), never in the order the linker
// happened to put their files:
//
//   HOST_STARTUP_HOOK(SfxHubInstall, 10) { SfxHub::Install(); }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Engine.h"
#include "host/core/Reflection.h"
#include "host/data/SceneDocument.h"

HOST_ENUM(host::LoadMode, "LoadMode", {"Single", 0}, {"Additive", 1})

namespace host {

class StartupHooks {
public:
    using Hook = void (*)();
    struct Entry {
        std::string name;
        int order = 0;
        Hook hook = nullptr;
    };
    // Registers a hook (from a static initialiser, through HOST_STARTUP_HOOK).
    static void Add(std::string name, int order, Hook hook);
    // Every hook, in the order they run.
    static const std::vector<Entry>& All();
};

class SceneLoader : public Subsystem {
public:
    explicit SceneLoader(Engine& engine) : engine_(engine) {}
    // The loader of the current engine.
    static SceneLoader& Current() { return Engine::Current().Service<SceneLoader>(); }

    // A scene of the build list by name or index.
    std::shared_ptr<SceneLoadOperation> Load(std::string_view sceneName, LoadMode mode = LoadMode::Single);
    std::shared_ptr<SceneLoadOperation> Load(int buildIndex, LoadMode mode = LoadMode::Single);
    // A scene file of the file system; the scene is named after the file ("Level1" for
    // ".../Level1.json") and has the build index of that name, or -1.
    std::shared_ptr<SceneLoadOperation> LoadFile(const std::string& path, LoadMode mode = LoadMode::Single);
    // A build-list name, else a file path (what the executable's --scene accepts).
    std::shared_ptr<SceneLoadOperation> LoadNameOrPath(std::string_view nameOrPath, LoadMode mode = LoadMode::Single);

    // The last load queued (not refused), whoever asked for it.
    const std::shared_ptr<SceneLoadOperation>& lastLoad() const { return lastLoad_; }

    // Runs the start-up hooks unless they ran for this engine already (the first load calls it).
    void RunStartupHooks();
    bool startupHooksRan() const { return hooksRan_; }

private:
    std::shared_ptr<SceneLoadOperation> Queue(std::shared_ptr<const SceneDocument> doc, std::string name, int buildIndex,
                                              std::string path, LoadMode mode);
    static std::shared_ptr<SceneLoadOperation> Refused(std::string name, const std::string& message);

    Engine& engine_;
    bool hooksRan_ = false;
    std::shared_ptr<SceneLoadOperation> lastLoad_;
};

// Waits until the load has completed or failed.
inline WaitAwaiter WaitForLoad(std::shared_ptr<SceneLoadOperation> op) {
    return WaitUntil([op = std::move(op)] { return !op || op->done; });
}

// For game code: the current engine's loader.
inline std::shared_ptr<SceneLoadOperation> LoadScene(std::string_view sceneName, LoadMode mode = LoadMode::Single) {
    return SceneLoader::Current().Load(sceneName, mode);
}
inline std::shared_ptr<SceneLoadOperation> LoadScene(int buildIndex, LoadMode mode = LoadMode::Single) {
    return SceneLoader::Current().Load(buildIndex, mode);
}

}  // namespace host

#define HOST_STARTUP_HOOK(Name, Order)                                                                \
    static void host_startup_##Name();                                                                \
    [[maybe_unused]] static const bool host_startup_registered_##Name =                               \
        (::host::StartupHooks::Add(#Name, (Order), &host_startup_##Name), true);                      \
    static void host_startup_##Name()
