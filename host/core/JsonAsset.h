// Assets written as JSON files (animation clips, animator controllers, audio mixers): one reader
// for their text and one loader for their files, so that every kind refuses a bad file in the
// same words and the asset registry logs it in one line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/core/Asset.h"
#include "host/core/JsonText.h"

namespace host {

// Parses `text` and builds an asset from the document with `build(document, error)`: nullptr with
// `error` set when the text is not JSON ("not valid JSON: <where and why>") or when `build`
// refuses the document.
template <typename Build>
auto BuildFromJsonText(std::string_view text, std::string& error, Build&& build)
    -> decltype(build(std::declval<const Json&>(), error)) {
    Json document;
    std::string syntax;
    if (!ParseJsonText(text, document, syntax)) {
        error = "not valid JSON: " + syntax;
        return nullptr;
    }
    return std::forward<Build>(build)(document, error);
}

// Builds the asset a JSON file at `path` describes; nullptr with `error` set when it does not.
using JsonAssetBuilder =
    std::function<std::shared_ptr<Asset>(const Json& document, const std::string& path, std::string& error)>;

// The registry's loader for a JSON asset type: reads the file at `path` below the content root (at
// most kMaxDataFileBytes), parses it and builds the asset. A file that cannot be read, is not JSON
// or is refused by `build` gives nullptr with the reason set as the load error.
AssetLoader JsonAssetLoader(JsonAssetBuilder build);

}  // namespace host
