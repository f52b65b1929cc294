#include "host/core/Asset.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/core/BuildPaths.h"
#include "host/core/Log.h"
#include "host/core/Release.h"
#include "host/platform/Platform.h"

namespace host {
namespace {

// A content folder and where it really is, its links followed (found when first needed).
struct ContentRoot {
    std::string path;
    std::string real;
};

struct AssetState {
    ContentRoot root{"content", {}};
    std::vector<ContentRoot> searchRoots;
    std::map<std::string, AssetLoader, std::less<>> loaders;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;  // key: type + ':' + path
    struct Failure {
        std::string line;    // the registry's error line, without its prefix
        std::string reason;  // why, for a caller that says it in its own line
    };
    std::map<std::string, Failure, std::less<>> failures;  // why each cached nullptr failed
    std::string loadError;  // the reason given by the loader running now
};

AssetState& State() {
    static AssetState state;
    return state;
}

// A content path is relative, uses '/', and has no ".." segment.
bool SafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg == "..") return false;
        start = end + 1;
    }
    return true;
}

// A file under `root` that, its links followed, is still inside the root's real folder (a link
// inside the content folder may point elsewhere in it, never out of it).
bool StaysInside(const std::filesystem::path& file, ContentRoot& root) {
    std::error_code ec;
    if (root.real.empty()) {
        root.real = std::filesystem::weakly_canonical(root.path, ec).string();
        if (ec) root.real.clear();
        while (root.real.size() > 1 && root.real.back() == '/') root.real.pop_back();
    }
    const std::string real = std::filesystem::weakly_canonical(file, ec).string();
    if (ec || root.real.empty()) return false;
    return real.size() > root.real.size() && real.compare(0, root.real.size(), root.real) == 0 &&
           (real[root.real.size()] == '/' || root.real == "/");
}

// The content folder of an installed copy: beside the running program's file, by the path the
// build laid it out with; empty when this program is not installed (a build tree's program).
// The folder counts when it holds the project file.
std::string InstalledContentFolder() {
    std::error_code ec;
    const std::filesystem::path program = platform::ProgramPath();
    if (program.empty()) return {};
    const std::filesystem::path folder = (program.parent_path() / kInstalledContentFromProgram).lexically_normal();
    if (!std::filesystem::is_regular_file(folder / "project.json", ec)) return {};
    return folder.string();
}

}  // namespace

void Asset::SetPath(std::string path) {
    path_ = std::move(path);
    std::filesystem::path p(path_);
    name_ = p.stem().string();
}

void Assets::SetRoot(std::string root) {
    State().root = {std::move(root), {}};
    State().cache.clear();
}

const std::string& Assets::Root() { return State().root.path; }

void Assets::AddSearchRoot(std::string root) {
    State().searchRoots.push_back({std::move(root), {}});
    State().cache.clear();
}

void Assets::UseDefaultRoots() {
    // Each folder: the environment's, else an installed copy's (one folder holds both), else
    // this build's.
    const char* root = std::getenv("PAPERSTITCH_CONTENT");
    const char* generated = std::getenv("PAPERSTITCH_GENERATED_CONTENT");
    const std::string installed = InstalledContentFolder();
    const std::string rootFolder = root && *root ? root : !installed.empty() ? installed : kSourceContentFolder;
    const std::string generatedFolder =
        generated && *generated ? generated : !installed.empty() ? installed : kGeneratedContentFolder;
    SetRoot(rootFolder);
    ClearSearchRoots();
    if (generatedFolder != rootFolder) AddSearchRoot(generatedFolder);
    Log::Debug("[Assets] Content folder: " + rootFolder + "; generated content: " + generatedFolder + ".");
}

void Assets::ClearSearchRoots() {
    State().searchRoots.clear();
    State().cache.clear();
}

void Assets::RegisterLoader(std::string_view assetType, AssetLoader loader) {
    State().loaders[std::string(assetType)] = std::move(loader);
}

bool Assets::HasLoader(std::string_view assetType) {
    return State().loaders.find(assetType) != State().loaders.end();
}

std::string Assets::Resolve(std::string_view path) {
    if (!SafeContentPath(path)) return {};
    AssetState& s = State();
    auto inside = [](const std::filesystem::path& p, ContentRoot& r) { return StaysInside(p, r) ? p.string() : std::string(); };
    std::filesystem::path main = std::filesystem::path(s.root.path) / std::string(path);
    if (s.searchRoots.empty()) return inside(main, s.root);
    std::error_code ec;
    if (std::filesystem::exists(main, ec)) return inside(main, s.root);
    for (ContentRoot& r : s.searchRoots) {
        std::filesystem::path p = std::filesystem::path(r.path) / std::string(path);
        if (std::filesystem::exists(p, ec)) return inside(p, r);
    }
    return inside(main, s.root);
}

std::shared_ptr<Asset> Assets::Load(std::string_view assetType, std::string_view path) {
    std::string whyNot;
    bool firstFailure = false;
    std::shared_ptr<Asset> asset = Load(assetType, path, whyNot, &firstFailure);
    if (firstFailure) {
        std::string key = std::string(assetType) + ':' + std::string(path);
        if (auto it = State().failures.find(key); it != State().failures.end()) Log::Error("[Assets] " + it->second.line);
    }
    return asset;
}

std::shared_ptr<Asset> Assets::Load(std::string_view assetType, std::string_view path, std::string& whyNot) {
    return Load(assetType, path, whyNot, nullptr);
}

std::shared_ptr<Asset> Assets::Load(std::string_view assetType, std::string_view path, std::string& whyNot,
                                    bool* firstFailure) {
    AssetState& s = State();
    std::string key = std::string(assetType) + ':' + std::string(path);
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        if (!it->second) {
            auto why = s.failures.find(key);
            whyNot = why != s.failures.end() ? why->second.reason : std::string();
        }
        return it->second;
    }
    // A failed load is remembered too, with its reason, so that it is reported once, not at
    // every reference.
    auto fail = [&](std::string line, std::string reason) -> std::shared_ptr<Asset> {
        whyNot = reason;
        s.failures.insert_or_assign(key, AssetState::Failure{std::move(line), std::move(reason)});
        s.cache.emplace(key, nullptr);
        if (firstFailure) *firstFailure = true;
        return nullptr;
    };
    if (!SafeContentPath(path) || Resolve(path).empty())
        return fail("Refused asset path " + Log::Quote(std::string(path)) + ": it must stay inside the content folder.",
                    "the path must stay inside the content folder");
    auto loader = s.loaders.find(assetType);
    if (loader == s.loaders.end())
        return fail("No loader for asset type " + std::string(assetType) + " (" + Log::Quote(std::string(path)) + ").",
                    "no loader for asset type " + std::string(assetType));
    // Loaders may load other assets (a mixer group loads its mixer file), so the reason slot is
    // saved around the call.
    std::string outerError = std::move(s.loadError);
    s.loadError.clear();
    std::shared_ptr<Asset> asset = loader->second(std::string(path));
    std::string reason = std::move(s.loadError);
    s.loadError = std::move(outerError);
    if (!asset) {
        std::string line = "Could not load " + std::string(assetType) + " " + Log::Quote(std::string(path)) +
                           (reason.empty() ? std::string(".") : ": " + reason + (reason.back() == '.' ? "" : "."));
        if (!reason.empty() && reason.back() == '.') reason.pop_back();
        return fail(std::move(line), reason.empty() ? "its loader refused it" : std::move(reason));
    }
    if (asset->path().empty()) asset->SetPath(std::string(path));
    if (Log::DebugEnabled()) Log::Debug("[Assets] Loaded " + std::string(assetType) + " \"" + std::string(path) + "\".");
    s.cache.emplace(std::move(key), asset);
    return asset;
}

void Assets::SetLoadError(std::string reason) { State().loadError = std::move(reason); }

void Assets::ClearCache() {
    State().cache.clear();
    State().failures.clear();
}

void Assets::Forget(std::string_view assetType) {
    auto forget = [assetType](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            const std::string& key = it->first;
            const bool ofType = key.size() > assetType.size() && key.compare(0, assetType.size(), assetType) == 0 &&
                                key[assetType.size()] == ':';
            it = ofType ? map.erase(it) : std::next(it);
        }
    };
    forget(State().cache);
    forget(State().failures);
}

}  // namespace host
