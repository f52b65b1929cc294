#include "host/core/Asset.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/core/BuildPaths.h"
#include "host/core/Log.h"

namespace host {
namespace {

struct AssetState {
    std::string root = "content";
    std::vector<std::string> searchRoots;
    std::map<std::string, AssetLoader, std::less<>> loaders;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;  // key: type + ':' + path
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

}  // namespace

void Asset::SetPath(std::string path) {
    path_ = std::move(path);
    std::filesystem::path p(path_);
    name_ = p.stem().string();
}

void Assets::SetRoot(std::string root) {
    State().root = std::move(root);
    State().cache.clear();
}

const std::string& Assets::Root() { return State().root; }

void Assets::AddSearchRoot(std::string root) {
    State().searchRoots.push_back(std::move(root));
    State().cache.clear();
}

void Assets::UseDefaultRoots() {
    const char* root = std::getenv("PAPERSTITCH_CONTENT");
    const char* generated = std::getenv("PAPERSTITCH_GENERATED_CONTENT");
    SetRoot(root && *root ? root : kSourceContentFolder);
    ClearSearchRoots();
    AddSearchRoot(generated && *generated ? generated : kGeneratedContentFolder);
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
    const AssetState& s = State();
    std::filesystem::path main = std::filesystem::path(s.root) / std::string(path);
    if (s.searchRoots.empty()) return main.string();
    std::error_code ec;
    if (std::filesystem::exists(main, ec)) return main.string();
    for (const std::string& r : s.searchRoots) {
        std::filesystem::path p = std::filesystem::path(r) / std::string(path);
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    return main.string();
}

std::shared_ptr<Asset> Assets::Load(std::string_view assetType, std::string_view path) {
    AssetState& s = State();
    std::string key = std::string(assetType) + ':' + std::string(path);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    // A failed load is remembered too, so that it is reported once, not at every reference.
    if (!SafeContentPath(path)) {
        s.cache.emplace(key, nullptr);
        Log::Error("[Assets] Refused asset path \"" + std::string(path) + "\": it must stay inside the content folder.");
        return nullptr;
    }
    auto loader = s.loaders.find(assetType);
    if (loader == s.loaders.end()) {
        s.cache.emplace(key, nullptr);
        Log::Error("[Assets] No loader for asset type " + std::string(assetType) + " (\"" + std::string(path) + "\").");
        return nullptr;
    }
    // Loaders may load other assets (a mixer group loads its mixer file), so the reason slot is
    // saved around the call.
    std::string outerError = std::move(s.loadError);
    s.loadError.clear();
    std::shared_ptr<Asset> asset = loader->second(std::string(path));
    std::string reason = std::move(s.loadError);
    s.loadError = std::move(outerError);
    if (!asset) {
        s.cache.emplace(key, nullptr);
        Log::Error("[Assets] Could not load " + std::string(assetType) + " \"" + std::string(path) + "\"" +
                   (reason.empty() ? std::string(".") : ": " + reason + (reason.back() == '.' ? "" : ".")));
        return nullptr;
    }
    if (asset->path().empty()) asset->SetPath(std::string(path));
    s.cache.emplace(std::move(key), asset);
    return asset;
}

void Assets::SetLoadError(std::string reason) { State().loadError = std::move(reason); }

void Assets::ClearCache() { State().cache.clear(); }

}  // namespace host
