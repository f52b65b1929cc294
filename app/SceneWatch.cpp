#include "app/SceneWatch.h"

#include <chrono>

#include "host/core/Asset.h"
#include "host/core/Log.h"
#include "host/data/SceneLoader.h"
#include "host/data/Template.h"
#include "host/render/Camera.h"
#include "host/render/Screen.h"

namespace app {

using namespace host;

SceneWatch::SceneWatch(Engine& engine)
    : engine_(engine), wallClock_([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }) {
    engine_.sceneLoaded.Add([this](Scene& scene, LoadMode mode) { SceneLoaded(scene, mode); }, this);
}

SceneWatch::~SceneWatch() { engine_.sceneLoaded.RemoveOwner(this); }

SceneWatch::Stamp SceneWatch::Sample(const std::filesystem::path& path) {
    Stamp s;
    std::error_code ec;
    s.time = std::filesystem::last_write_time(path, ec);
    if (ec) return {};
    s.size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    s.exists = true;
    return s;
}

void SceneWatch::Watch(const SceneLoadOperation& op) {
    files_.clear();
    auto add = [this](std::filesystem::path path, bool isTemplate) {
        File f;
        f.path = std::move(path);
        f.isTemplate = isTemplate;
        f.loaded = f.seen = Sample(f.path);
        files_.push_back(std::move(f));
    };
    if (op.file.empty()) return;  // not built from a file
    add(op.file, false);
    for (const std::string& t : op.templates) {
        std::string file = Assets::Resolve(t);
        if (!file.empty()) add(file, true);
    }
}

void SceneWatch::Poll(double now) {
    if (now < nextPoll_) return;
    nextPoll_ = now + kPollSeconds;
    if (pending_ && !pending_->done) return;  // the reload is built at the next frame
    if (pending_ && pending_->failed) {
        // Not built, or replaced by the game's own load of a scene (which is watched then).
        if (!pending_->error.empty()) {
            refusal_ = pending_->error;
            shown_ = "Not reloaded: " + refusal_;
        }
        pending_.reset();
    }
    bool changed = false, moving = false;
    for (File& f : files_) {
        const Stamp s = Sample(f.path);
        if (!(s == f.seen)) {
            f.seen = s;
            moving = true;
        }
        if (!(f.seen == f.loaded)) changed = true;
    }
    const double wall = wallClock_();
    if (moving) steadySince_ = wall;
    if (!changed || wall - steadySince_ < kSettleSeconds) return;
    Reload();
}

void SceneWatch::Reload() {
    bool templateChanged = false;
    for (File& f : files_) {
        if (f.isTemplate && !(f.seen == f.loaded)) templateChanged = true;
        // A refused save is not read again until it changes again.
        f.loaded = f.seen;
    }
    // Templates are shared through the asset cache, and a template inside a template holds the
    // inner one: all of them are read again, so no instance keeps an old copy.
    if (templateChanged) Assets::Forget(Template::kAssetType);
    hadCamera_ = false;
    if (const Camera* camera = Camera::Main()) {
        hadCamera_ = true;
        cameraPosition_ = camera->transform().position();
        cameraRotation_ = camera->transform().rotation();
        cameraOrthographicSize_ = camera->orthographicSize;
        cameraFieldOfView_ = camera->fieldOfView;
    }
    std::shared_ptr<SceneLoadOperation> op = engine_.Service<SceneLoader>().LoadFile(files_.front().path.string());
    if (!op || (op->done && op->failed)) {
        // Refused while reading: nothing changed; the loader logged the one line.
        refusal_ = op && !op->error.empty() ? op->error : "the scene could not be read";
        shown_ = "Not reloaded: " + refusal_;
        return;
    }
    pending_ = std::move(op);
}

void SceneWatch::SceneLoaded(Scene& scene, LoadMode mode) {
    if (mode != LoadMode::Single) return;
    if (!pending_ || pending_->scene != &scene) {
        // The game moved on to another scene: that one is watched now.
        const auto& op = engine_.Service<SceneLoader>().lastLoad();
        if (op && op->done && !op->failed && op->scene == &scene && !op->file.empty()) {
            pending_.reset();
            refusal_.clear();
            shown_.clear();
            Watch(*op);
        }
        return;
    }
    if (hadCamera_) {
        if (Camera* camera = Camera::Main()) {
            camera->transform().SetPositionAndRotation(cameraPosition_, cameraRotation_);
            camera->orthographicSize = cameraOrthographicSize_;
            camera->fieldOfView = cameraFieldOfView_;
        }
    }
    refusal_.clear();
    shown_.clear();
    Log::Info("[Watch] Reloaded scene " + Log::Quote(pending_->name) + ".");
    Watch(*pending_);
    pending_.reset();
}

void SceneWatch::PaintScreen(ScreenPainter& painter) {
    if (refusal_.empty()) return;
    const float width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
    TextStyle style;
    style.size = 18;
    style.color = Color{1.0f, 0.82f, 0.78f, 1.0f};
    const float margin = 8;
    const float textWidth = width - 4 * margin;
    const Vector2 size = painter.MeasureText(shown_, style, textWidth);
    const ScreenRect back{margin, height - margin - size.y - 2 * margin, width - 2 * margin, size.y + 2 * margin};
    painter.Rect(back, nullptr, {0, 0, 1, 1}, Color{0.1f, 0.02f, 0.02f, 0.85f});
    painter.Text(shown_, {2 * margin, back.y + margin, textWidth, size.y}, style);
}

}  // namespace app
