// Base of the shared, loaded-once data that components reference: sprites, materials, audio
// clips, fonts, templates, animator controllers. Each asset class names itself with
// `static constexpr const char* kAssetType`, which scene files and the type description use.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace host {

class Asset {
public:
    virtual ~Asset() = default;
    virtual const char* AssetType() const = 0;

    // The path the asset was loaded from, relative to the content root ("sprites/player.png"),
    // or empty for assets made at run time.
    const std::string& path() const { return path_; }
    // Display name: the file name without its extension, unless set otherwise.
    const std::string& name() const { return name_; }
    void SetPath(std::string path);
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::string path_;
    std::string name_;
};

// Loads assets of one type from a path relative to the content root.
using AssetLoader = std::function<std::shared_ptr<Asset>(const std::string& path)>;

// The asset registry: one loader per asset type, and a cache so that every reference to the same
// path shares one asset. Paths are relative to the content root and never leave it.
class Assets {
public:
    static void SetRoot(std::string root);
    static const std::string& Root();
    // Further folders searched after the root, in the order added (the build's generated
    // content: rasterised sprites, synthesised sounds).
    static void AddSearchRoot(std::string root);
    static void ClearSearchRoots();
    // The content folders: the root from PAPERSTITCH_CONTENT, the generated content from
    // PAPERSTITCH_GENERATED_CONTENT; a folder the environment does not name is an installed
    // copy's content folder beside the program (which holds both) when the program is
    // installed, else the source tree's content/ and the build tree's generated content/.
    static void UseDefaultRoots();
    static void RegisterLoader(std::string_view assetType, AssetLoader loader);
    static bool HasLoader(std::string_view assetType);
    // The cached or newly loaded asset, or nullptr (one error line) when the path is unsafe, no
    // loader exists or the loader fails.
    static std::shared_ptr<Asset> Load(std::string_view assetType, std::string_view path);
    template <typename A>
    static std::shared_ptr<A> Load(std::string_view path) {
        return std::dynamic_pointer_cast<A>(Load(A::kAssetType, path));
    }
    // The same for a caller that reports the failure in its own one line: nothing is logged, and
    // `whyNot` says why, without a closing full stop (also when the failure is remembered from an
    // earlier load).
    static std::shared_ptr<Asset> Load(std::string_view assetType, std::string_view path, std::string& whyNot);
    template <typename A>
    static std::shared_ptr<A> Load(std::string_view path, std::string& whyNot) {
        return std::dynamic_pointer_cast<A>(Load(A::kAssetType, path, whyNot));
    }
    // Called by a loader that fails, to say why: the registry's one error line for the failed
    // load then ends with the reason.
    static void SetLoadError(std::string reason);
    // Full file-system path of a content path: under the first root where the file exists,
    // else under the main root; empty when the path would leave the content folders, also
    // through a symbolic link that points out of its folder.
    static std::string Resolve(std::string_view path);
    static void ClearCache();
    // Drops every cached asset of one type (loaded and failed alike), so that the next load of
    // each path reads its file again; assets already handed out stay as they are.
    static void Forget(std::string_view assetType);

private:
    static std::shared_ptr<Asset> Load(std::string_view assetType, std::string_view path, std::string& whyNot,
                                       bool* firstFailure);
};

}  // namespace host
