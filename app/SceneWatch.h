// Reloading the running scene when its file, or a template it builds, is saved (--watch). The
// run polls a few times a second from its frame loop: the modification time and size of every
// watched file. A change is read once the files have stayed as they are for a short while of
// wall-clock time (an editor's save may come in pieces, and a headless run's frames pass far
// faster than a save is written), through the scene loader, which reads and checks the whole
// file first: a refused file changes nothing, the old scene keeps running and the refusal stays
// on screen until the next good save. A good save rebuilds the scene, and the main camera is put
// back where it was (placement and view size).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Engine.h"
#include "host/render/Drawer.h"

namespace app {

class SceneWatch final : public host::ScreenLayer {
public:
    explicit SceneWatch(host::Engine& engine);
    ~SceneWatch() override;
    SceneWatch(const SceneWatch&) = delete;
    SceneWatch& operator=(const SceneWatch&) = delete;

    // Watches the files of a queued or completed load: its scene file and its templates. When
    // the game itself loads another scene in place of it, that scene is watched from then on.
    void Watch(const host::SceneLoadOperation& op);
    // Once a frame; `now` is the run's clock in seconds (real time in a window, game time
    // headless, so that a headless run samples at the same frames every time). Samples the files
    // at most every kPollSeconds of it and reloads once a change has settled for kSettleSeconds
    // of wall-clock time.
    void Poll(double now);
    // The wall clock the settling is measured by, in seconds (a steady clock unless a test
    // sets its own).
    void SetWallClock(std::function<double()> clock) { wallClock_ = std::move(clock); }

    // Why the last save was refused, until the next good one; empty otherwise.
    const std::string& refusal() const { return refusal_; }
    // The files watched (the scene file first).
    size_t watchedCount() const { return files_.size(); }

    void PaintScreen(host::ScreenPainter& painter) override;

    static constexpr double kPollSeconds = 0.1;
    static constexpr double kSettleSeconds = 0.2;

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    struct File {
        std::filesystem::path path;
        bool isTemplate = false;
        Stamp loaded;  // as it was when the scene was read
        Stamp seen;    // at the last poll
    };
    static Stamp Sample(const std::filesystem::path& path);
    void Reload();
    void SceneLoaded(host::Scene& scene, host::LoadMode mode);

    host::Engine& engine_;
    std::vector<File> files_;
    double nextPoll_ = 0;
    std::function<double()> wallClock_;
    double steadySince_ = 0;  // wall-clock time when the files were last seen changing
    std::shared_ptr<host::SceneLoadOperation> pending_;
    // The main camera as it was before the reload.
    bool hadCamera_ = false;
    host::Vector3 cameraPosition_;
    host::Quaternion cameraRotation_;
    float cameraOrthographicSize_ = 0, cameraFieldOfView_ = 0;
    std::string refusal_;
    std::string shown_;  // the refusal as the screen says it
};

}  // namespace app
