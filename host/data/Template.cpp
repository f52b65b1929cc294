/*
 * Loads template files as assets and builds copies of their trees in a scene. The loader reads a
 * document and hands it to Template::FromDocument, which insists on one root; each Instantiate
 * overload ends in Copy, which builds the tree while the engine is staging.
 */
#include "host/data/Template.h"

#include <set>

#include "host/core/Log.h"

namespace host {
namespace {

// Template files being read right now, to refuse a template that contains itself.
std::set<std::string>& Loading() {
    static std::set<std::string> paths;
    return paths;
}

std::shared_ptr<Asset> LoadTemplate(const std::string& path) {
    // A failed insert means this path is still being read further up the call stack, as when A
    // holds an instance of B and B one of A.
    if (!Loading().insert(path).second) {
        Assets::SetLoadError("the template contains an instance of itself");
        return nullptr;
    }
    std::string error;
    auto doc = SceneDocument::ReadFile(Assets::Resolve(path), path, error);
    std::shared_ptr<Template> t = doc ? Template::FromDocument(doc, error) : nullptr;
    // Must run on failure too, or every later load of this path would be refused as containing
    // itself.
    Loading().erase(path);
    if (!t) Assets::SetLoadError(error);
    return t;
}

// Initializing this constant registers the loader; the comma expression only supplies its value.
[[maybe_unused]] const bool kLoaderRegistered = (Assets::RegisterLoader(Template::kAssetType, &LoadTemplate), true);

SceneObject* Copy(const Template& t, Transform* parent, const Vector3* position, const Quaternion* rotation) {
    Engine& engine = Engine::Current();
    Scene& scene = parent ? *parent->object().scene() : engine.ActiveScene();
    // Staging holds back creation and enable until EndStaging, so they already see the root at its
    // final placement.
    engine.BeginStaging();
    std::vector<SceneObject*> roots = t.document().Build(scene, parent);
    SceneObject* root = roots.empty() ? nullptr : roots.front();
    // Only position is tested: callers pass both pointers or neither.
    if (root && position) root->transform().SetPositionAndRotation(*position, *rotation);
    engine.EndStaging();
    return root;
}

}  // namespace

std::shared_ptr<Template> Template::FromDocument(std::shared_ptr<const SceneDocument> document, std::string& error) {
    if (!document) return nullptr;
    if (document->rootCount() != 1) {
        error = document->label() + ": a template has exactly one root object, this one has " +
                std::to_string(document->rootCount());
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->document_ = std::move(document);
    return t;
}

SceneObject* Instantiate(const Template& t, Transform* parent) { return Copy(t, parent, nullptr, nullptr); }

SceneObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
    return Copy(t, parent, &position, &rotation);
}

SceneObject* Instantiate(const std::shared_ptr<Template>& t, Transform* parent) {
    if (!t) {
        Log::Warning("[Template] Instantiate was given no template.");
        return nullptr;
    }
    return Instantiate(*t, parent);
}

SceneObject* Instantiate(const std::shared_ptr<Template>& t, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!t) {
        Log::Warning("[Template] Instantiate was given no template.");
        return nullptr;
    }
    return Instantiate(*t, position, rotation, parent);
}

}  // namespace host
