// Scene and template files: a JSON document of scene-object trees (names, tags, layers, active
// flags, local placements, components with field values, template instances), parsed and fully
// checked once, then built any number of times. The format is documented in
// docs/scene-format.md.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/Engine.h"
#include "host/data/JsonValue.h"

namespace host {

class Template;

class SceneDocument {
public:
    // Parses and checks a document. On refusal: nullptr, and `error` holds one line naming the
    // file (`label`), the object, the component and the field: 'scenes/A.json: object "Root/Door",
    // component ButtonDoor, field "steps[2].seconds": expects a number, got a string'.
    static std::shared_ptr<const SceneDocument> Parse(std::string_view text, const std::string& label, std::string& error);
    // The same for a file of the file system.
    static std::shared_ptr<const SceneDocument> ReadFile(const std::string& path, const std::string& label,
                                                         std::string& error);

    // Creates the document's objects in `scene`, its roots under `parent` when given, and sets
    // every field; references inside the document point at the new objects. Open the engine's
    // staging around it so that creation and enable run once the whole tree exists. Returns the
    // new root objects in file order.
    std::vector<SceneObject*> Build(Scene& scene, Transform* parent = nullptr) const;

    const std::string& label() const { return label_; }
    size_t objectCount() const { return objects_.size(); }
    // The scene objects one build creates, those of its template instances included.
    size_t builtObjectCount() const { return builtObjectCount_; }
    size_t rootCount() const { return rootCount_; }
    // Content paths of the templates the document uses, each once, in the order first met: those
    // it instantiates and those its fields name (for copies made at run time), and the same of
    // every template it instantiates.
    const std::vector<std::string>& templatePaths() const { return templatePaths_; }
    // The types of the first root's transform and components (what a reference to an instance
    // of this document can point at).
    const std::vector<const TypeInfo*>& RootTypes() const;

    // Deepest nesting of children that a document may have.
    static constexpr int kMaxDepth = 64;
    // Most scene objects one build of a document may create (templates inside templates
    // multiply); far above any real level, low enough that no file can exhaust the memory.
    static constexpr size_t kMaxBuiltObjects = 100000;

private:
    struct ComponentEntry {
        const TypeInfo* type = nullptr;
        int object = -1;
        bool enabled = true;
        const Json* fields = nullptr;
        const Json* where = nullptr;  // the entry itself, for messages
    };
    struct Override {
        int object = -1;     // the instance's entry
        int target = -1;     // object index inside the template's document
        const TypeInfo* type = nullptr;
        const Json* fields = nullptr;
    };
    struct ObjectEntry {
        std::string name;
        std::string tag;
        int layer = 0;
        bool active = true;
        bool hasName = false, hasTag = false, hasLayer = false, hasActive = false;
        bool hasPosition = false, hasRotation = false, hasScale = false;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale{1, 1, 1};
        int parent = -1;
        int firstComponent = 0, componentCount = 0;
        std::vector<const TypeInfo*> types;  // the transform, then the components
        std::shared_ptr<Template> instanceOf;
    };
    struct IdTarget {
        int object = -1;
        int component = -1;  // -1: the id names the object
    };
    class Checker;
    class Builder;
    friend class Checker;
    friend class Builder;

    SceneDocument() = default;
    std::string ObjectLabel(int index) const;
    // Index of the object at a path of names below the first root ("" is the root itself).
    int FindByPath(std::string_view path) const;
    // The same, but a path may go on below a template instance of this document into that
    // template's objects. `last` is the document whose entry the result indexes; `hops`
    // receives the instance entries entered, outermost first. -1 when there is no such object.
    int WalkPath(std::string_view path, const SceneDocument*& last, std::vector<int>* hops) const;
    // An id "<instance id>/<path>" naming an object inside a template instance of this
    // document: the instance's entry and the path, or false when the id has no such form.
    bool SplitInstanceId(std::string_view id, int& instance, std::string_view& path) const;

    std::string label_;
    Json doc_;
    std::vector<ObjectEntry> objects_;  // depth first, in file order; parents before children
    std::vector<ComponentEntry> components_;
    std::vector<Override> overrides_;
    std::unordered_map<std::string, IdTarget> ids_;
    size_t rootCount_ = 0;
    size_t builtObjectCount_ = 0;
    std::vector<std::string> templatePaths_;
};

}  // namespace host
