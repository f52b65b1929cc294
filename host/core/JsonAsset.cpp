/*
 * Wraps a builder in a loader that reads, parses and builds in turn; the first step to fail ends
 * the load and its reason becomes the load error.
 */
#include "host/core/JsonAsset.h"

#include "host/core/FileIO.h"

namespace host {

AssetLoader JsonAssetLoader(JsonAssetBuilder build) {
    return [build = std::move(build)](const std::string& path) -> std::shared_ptr<Asset> {
        std::string text;
        std::string reason;
        if (!ReadWholeFile(Assets::Resolve(path), text, reason, kMaxDataFileBytes)) {
            Assets::SetLoadError("the file cannot be read (" + reason + ")");
            return nullptr;
        }
        std::string error;
        // The lambda adds the path, which BuildFromJsonText does not pass on; it is the path as
        // requested, not the resolved one.
        auto asset = BuildFromJsonText(text, error, [&](const Json& document, std::string& e) {
            return build(document, path, e);
        });
        if (!asset) Assets::SetLoadError(error);
        return asset;
    };
}

}  // namespace host
