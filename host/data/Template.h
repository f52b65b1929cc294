// Templates: scene-object trees stored in files (content/templates/*.json, the scene-file format
// with exactly one root object). Instantiating one deep-copies the tree; references inside the
// copy point at the copy's own objects and components.
//
//   std::shared_ptr<host::Template> springTemplate;   // a field; scene files name the path
//   host::SceneObject* s = host::Instantiate(*springTemplate, position, rotation);
#pragma once

#include <memory>
#include <optional>

#include "host/core/Asset.h"
#include "host/core/Math.h"
#include "host/data/SceneDocument.h"

namespace host {

class Template : public Asset {
public:
    static constexpr const char* kAssetType = "Template";
    const char* AssetType() const override { return kAssetType; }

    // A template from a document that has exactly one root; nullptr and `error` otherwise.
    static std::shared_ptr<Template> FromDocument(std::shared_ptr<const SceneDocument> document, std::string& error);

    const SceneDocument& document() const { return *document_; }

private:
    std::shared_ptr<const SceneDocument> document_;
};

// A copy of the template's tree. Without a position and rotation the root keeps the template's
// own local placement under `parent` (a root of the active scene when there is no parent); with
// them, they are the root's world placement. Creation and enable of the copy run in priority order
// once the whole copy exists (at once, unless the engine is staging). Returns the copy's root.
SceneObject* Instantiate(const Template& t, Transform* parent = nullptr);
SceneObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// nullptr templates give nullptr (one warning).
SceneObject* Instantiate(const std::shared_ptr<Template>& t, Transform* parent = nullptr);
SceneObject* Instantiate(const std::shared_ptr<Template>& t, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);

}  // namespace host
