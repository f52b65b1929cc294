/*
 * Turns the JSON text of a scene or template into a checked, constant document that can be built
 * repeatedly. Parse runs the Checker, whose first pass flattens the object tree into tables of
 * objects, components, ids and overrides, and whose second pass checks field values once all ids
 * are known. Build hands those tables to a Builder, which creates objects and components first and
 * fills their fields afterwards. A template instance is one table entry pointing to the template's
 * own document, so it gets a nested Builder, and WalkPath follows reference paths across such
 * documents.
 */
#include "host/data/SceneDocument.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "host/core/FileIO.h"
#include "host/core/Log.h"
#include "host/data/ComponentJson.h"
#include "host/data/Template.h"

namespace host {
namespace {

// The value must be an object, since key() throws for other kinds; the callers check that first.
// With several unknown members the one reported is the first in sorted key order, not in file
// order, because Json keeps its members sorted.
bool OnlyKeys(const Json& j, std::initializer_list<std::string_view> known, std::string& unknown) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known)
            if (it.key() == k) {
                ok = true;
                break;
            }
        if (!ok) {
            unknown = it.key();
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- checking ----------------------------------------------------------------------------------

// Reads the structure into the document's tables (first pass), then checks every field value
// against the registry with all ids known (second pass). Nothing is created.
class SceneDocument::Checker : public JsonReferenceResolver {
public:
    // Works on a fresh document: the tables are only appended to, and after a failure they stay
    // half filled, so Parse throws the document away.
    explicit Checker(SceneDocument& d) : d_(d) {}

    // Answers with types alone and leaves out.object null, because nothing is built yet. The
    // pointers it gives lead into objects_, so they hold only once Structure has stopped adding
    // entries; Fields runs after that.
    bool Resolve(std::string_view id, JsonTarget& out) override {
        out = {};
        auto it = d_.ids_.find(std::string(id));
        if (it == d_.ids_.end()) {
            // "<instance id>/<path>": an object inside a template instance.
            int instance = -1;
            std::string_view path;
            if (!d_.SplitInstanceId(id, instance, path)) return false;
            const SceneDocument* inner = nullptr;
            // WalkPath sets inner to the document in which the path ended, which is a nested
            // template's when the path crosses another instance. The index counts in that
            // document's table, not in this one's.
            const int target =
                d_.objects_[static_cast<size_t>(instance)].instanceOf->document().WalkPath(path, inner, nullptr);
            if (target < 0) return false;
            out.objectComponents = &inner->objects_[static_cast<size_t>(target)].types;
            return true;
        }
        // A component index of 0 or more marks a component id; object ids carry -1 there.
        if (it->second.component >= 0) {
            out.componentType = d_.components_[static_cast<size_t>(it->second.component)].type;
        } else {
            out.objectComponents = &d_.objects_[static_cast<size_t>(it->second.object)].types;
        }
        return true;
    }

    std::string WhyUnknown(std::string_view id) const override {
        int instance = -1;
        std::string_view path;
        if (!d_.SplitInstanceId(id, instance, path)) return {};
        // Takes the path and its slash off the end: "door/1/Lever" with the path "Lever" leaves 12
        // - 5 - 1 = 6 characters, "door/1".
        const std::string_view instanceId = id.substr(0, id.size() - path.size() - 1);
        return "the template instance " + Log::Quote(std::string(instanceId)) + " has no object " + Log::Quote(std::string(path));
    }

    bool Run(std::string& error) {
        // Fields needs the finished tables, so it runs only when Structure succeeded. The first
        // failure ends the check and is the one reported.
        bool ok = Structure() && Fields();
        if (!ok) error = d_.label_ + ": " + message_;
        return ok;
    }

private:
    // Returns false so that a check can return it directly. The message names object, component
    // and field in that order, then the reason; an index of -1, a null type or an empty field name
    // leaves its part out.
    bool Fail(int object, const TypeInfo* component, std::string_view field, std::string what) {
        std::string m;
        if (object >= 0) m += "object " + Log::Quote(d_.ObjectLabel(object));
        if (component) m += (m.empty() ? "" : ", ") + std::string("component ") + component->name;
        if (!field.empty()) m += (m.empty() ? "" : ", ") + std::string("field \"") + std::string(field) + "\"";
        if (!m.empty()) m += ": ";
        message_ = m + what;
        return false;
    }
    // Serves entries that may have no usable name yet: the place is given by position, such as
    // objects[2].children[0].
    bool FailAt(const std::string& where, std::string what) {
        message_ = where + ": " + what;
        return false;
    }

    bool Structure() {
        const Json& doc = d_.doc_;
        if (!doc.is_object()) return FailAt("document", std::string("expects an object, got ") + JsonKindName(doc));
        std::string unknown;
        if (!OnlyKeys(doc, {"format", "objects"}, unknown))
            return FailAt("document", "unknown member " + Log::Quote(unknown) + " (a document has \"format\" and \"objects\")");
        // A missing "format" is accepted and read as format 1.
        if (auto f = doc.find("format"); f != doc.end() && *f != 1)
            return FailAt("document", "unsupported \"format\" (this version reads format 1)");
        auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array()) return FailAt("document", "needs an \"objects\" array");
        // Makes room for the roots only; children can still make the vector grow and move its
        // entries.
        d_.objects_.reserve(objects->size());
        for (size_t i = 0; i < objects->size(); ++i) {
            if (!Object((*objects)[i], -1, 0, "objects[" + std::to_string(i) + "]")) return false;
            ++d_.rootCount_;
        }
        return true;
    }

    // Objects and components share one table, so an id may appear once in the whole document. The
    // entry that owns the id must already be in its table, because the error text looks up its
    // label and type.
    bool AddId(const Json& j, int object, int component) {
        if (!j.is_string() || j.get_ref<const std::string&>().empty())
            return Fail(object, component >= 0 ? d_.components_[static_cast<size_t>(component)].type : nullptr, "",
                        std::string("\"id\" expects a non-empty string, got ") + JsonKindName(j));
        // emplace leaves an existing entry alone, so on a duplicate the iterator is at the first
        // owner, which the message names.
        auto [it, fresh] = d_.ids_.emplace(j.get<std::string>(), IdTarget{object, component});
        if (!fresh) {
            const IdTarget& first = it->second;
            return Fail(object, component >= 0 ? d_.components_[static_cast<size_t>(component)].type : nullptr, "",
                        "duplicate id " + Log::Quote(it->first) + " (also used by object " + Log::Quote(d_.ObjectLabel(first.object)) + ")");
        }
        return true;
    }

    // Keeps each path once, in the order of first use.
    void AddTemplatePath(const std::string& path) {
        auto& paths = d_.templatePaths_;
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    }

    // Appends the entry before its children, so a parent's index is lower than those of its
    // descendants. Builder::Build and the path searches depend on that order.
    bool Object(const Json& j, int parent, int depth, const std::string& where) {
        if (!j.is_object()) return FailAt(where, std::string("an object entry expects an object, got ") + JsonKindName(j));
        // Roots are at depth 0, so with a limit of N the deepest level allowed is N - 1. The limit
        // also bounds the recursion of this function.
        if (depth >= kMaxDepth) return FailAt(where, "children nested deeper than " + std::to_string(kMaxDepth) + " levels");
        const int index = static_cast<int>(d_.objects_.size());
        d_.objects_.emplace_back();
        // Points into a vector that nested calls extend, so it must not be used after the children
        // have been read.
        ObjectEntry* e = &d_.objects_.back();
        e->parent = parent;

        auto templ = j.find("template");
        // The presence of "template" alone decides the kind of entry. An instance takes no
        // "components" or "children" of its own; changes to the template's components go through
        // "overrides".
        const bool instance = templ != j.end();
        std::string unknown;
        if (instance) {
            if (!OnlyKeys(j, {"template", "name", "id", "tag", "layer", "active", "position", "rotation", "scale", "overrides"},
                          unknown))
                return FailAt(where, "unknown member " + Log::Quote(unknown) + " of a template instance");
        } else if (!OnlyKeys(j, {"name", "id", "tag", "layer", "active", "position", "rotation", "scale", "components",
                                 "children"},
                             unknown)) {
            // Named by its name when it has one, else by its place in the file.
            auto n = j.find("name");
            if (n == j.end() || !n->is_string()) return FailAt(where, "unknown member " + Log::Quote(unknown));
            // Set before failing so that the label in the message has a name to show.
            e->name = n->get<std::string>();
            return Fail(index, nullptr, "", "unknown member " + Log::Quote(unknown));
        }

        auto name = j.find("name");
        if (name != j.end()) {
            if (!name->is_string()) return FailAt(where, std::string("\"name\" expects a string, got ") + JsonKindName(*name));
            e->name = name->get<std::string>();
            // Remembers that the file gave the name itself: Build renames the root of an instance
            // only then.
            e->hasName = true;
        } else if (!instance) {
            return FailAt(where, "an object needs a \"name\"");
        }

        if (instance) {
            if (!templ->is_string() || templ->get_ref<const std::string&>().empty())
                return FailAt(where, "\"template\" expects the content path of a template");
            // The registry says nothing: the refusal of the file is the one line, with its reason.
            std::string whyNot;
            std::shared_ptr<Template> t = Assets::Load<Template>(templ->get_ref<const std::string&>(), whyNot);
            e = &d_.objects_[static_cast<size_t>(index)];
            if (!t)
                return FailAt(where, "template " + Log::Quote(templ->get<std::string>()) + " could not be loaded" +
                                         (whyNot.empty() ? std::string() : ": " + whyNot));
            e->instanceOf = t;
            AddTemplatePath(templ->get_ref<const std::string&>());
            // The template's own list is taken over too, so templatePaths_ also covers templates
            // used inside templates.
            for (const std::string& inner : t->document().templatePaths()) AddTemplatePath(inner);
            // Lets references to this instance's id be checked against the components of the
            // template's root.
            e->types = t->document().RootTypes();
            // Needs a template with at least one object. The borrowed name serves labels and path
            // lookups; Build does not set it, since the built root gets it from the template.
            if (!e->hasName) e->name = t->document().objects_[0].name;
            // Adds everything the template builds, nested instances included: one plain object and
            // two instances of a 10-object template count as 1 + 10 + 10 = 21. The limit below is
            // tested as each entry is read, before this document builds anything.
            d_.builtObjectCount_ += t->document().builtObjectCount();
        } else {
            // The file does not list the transform, so its type is entered here, ahead of the
            // listed components, for references that need it.
            e->types.push_back(&Transform::StaticType());
            d_.builtObjectCount_ += 1;
        }
        if (d_.builtObjectCount_ > kMaxBuiltObjects)
            return FailAt(where, "the document would build more than " + std::to_string(kMaxBuiltObjects) +
                                     " scene objects (templates inside templates multiply)");

        if (auto id = j.find("id"); id != j.end() && !AddId(*id, index, -1)) return false;
        e = &d_.objects_[static_cast<size_t>(index)];

        if (auto tag = j.find("tag"); tag != j.end()) {
            if (!tag->is_string()) return Fail(index, nullptr, "", std::string("\"tag\" expects a string, got ") + JsonKindName(*tag));
            const std::string& s = tag->get_ref<const std::string&>();
            // While no tags are set up a tag of any name passes. An empty tag passes too, and on
            // an instance Build sets it over the template's tag.
            if (!s.empty() && !Tags::All().empty() && !Tags::Known(s))
                return Fail(index, nullptr, "", "unknown tag " + Log::Quote(s) + " (tags are listed in project.json)");
            e->tag = s;
            e->hasTag = true;
        }
        if (auto layer = j.find("layer"); layer != j.end()) {
            if (layer->is_string()) {
                // Names are looked up in the layer table as it stands during the check and kept as
                // an index, so the project settings have to be loaded before the document is
                // parsed.
                e->layer = Layers::FromName(layer->get_ref<const std::string&>());
                if (e->layer < 0) return Fail(index, nullptr, "", "unknown layer " + Log::Quote(layer->get<std::string>()));
            } else if (layer->is_number_integer() && layer->get<int64_t>() >= 0 && layer->get<int64_t>() < kLayerCount) {
                e->layer = static_cast<int>(layer->get<int64_t>());
            } else {
                return Fail(index, nullptr, "", "\"layer\" expects a layer name or a number 0..31");
            }
            e->hasLayer = true;
        }
        if (auto active = j.find("active"); active != j.end()) {
            if (!active->is_boolean()) return Fail(index, nullptr, "", std::string("\"active\" expects a boolean, got ") + JsonKindName(*active));
            e->active = active->get<bool>();
            e->hasActive = true;
        }
        // Position, rotation and scale need no ids, so they are read into the entry in this first
        // pass. The has flags tell a given value from the entry's initial one; on an instance only
        // given values replace the template's.
        JsonReadError err;
        if (auto p = j.find("position"); p != j.end()) {
            if (!ReadJsonValue(TypeDescOf<Vector3>(), *p, &e->position, {}, err))
                return Fail(index, nullptr, "", "\"position\" " + err.what);
            e->hasPosition = true;
        }
        if (auto r = j.find("rotation"); r != j.end()) {
            if (!ReadJsonValue(TypeDescOf<Quaternion>(), *r, &e->rotation, {}, err))
                return Fail(index, nullptr, "", "\"rotation\" " + err.what);
            e->hasRotation = true;
        }
        if (auto s = j.find("scale"); s != j.end()) {
            if (!ReadJsonValue(TypeDescOf<Vector3>(), *s, &e->scale, {}, err))
                return Fail(index, nullptr, "", "\"scale\" " + err.what);
            e->hasScale = true;
        }

        // An instance ends here without a component range of its own; Build takes its components
        // from the template's document.
        if (instance) return Overrides(j, index);

        // The components of one object are appended before its children are read, which keeps them
        // in one unbroken run of components_. An object whose run starts at 4 and after which the
        // table holds 7 entries owns 4, 5 and 6.
        e->firstComponent = static_cast<int>(d_.components_.size());
        if (auto comps = j.find("components"); comps != j.end()) {
            if (!comps->is_array()) return Fail(index, nullptr, "", "\"components\" expects an array");
            for (const Json& c : *comps)
                if (!Component(c, index)) return false;
        }
        e = &d_.objects_[static_cast<size_t>(index)];
        e->componentCount = static_cast<int>(d_.components_.size()) - e->firstComponent;

        if (auto children = j.find("children"); children != j.end()) {
            if (!children->is_array()) return Fail(index, nullptr, "", "\"children\" expects an array");
            for (size_t i = 0; i < children->size(); ++i)
                if (!Object((*children)[i], index, depth + 1, where + ".children[" + std::to_string(i) + "]")) return false;
        }
        return true;
    }

    bool Component(const Json& c, int object) {
        if (!c.is_object()) return Fail(object, nullptr, "", std::string("a component entry expects an object, got ") + JsonKindName(c));
        std::string unknown;
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) return Fail(object, nullptr, "", "a component needs a \"type\" name");
        const std::string& typeName = type->get_ref<const std::string&>();
        const TypeInfo* info = TypeRegistry::Find(typeName);
        // A registered type without a base is refused like an unknown one.
        if (!info || !info->base) return Fail(object, nullptr, "", "unknown component type " + Log::Quote(typeName));
        if (info == &Transform::StaticType())
            return Fail(object, info, "", "the transform is always there; set \"position\", \"rotation\" and \"scale\" on the object");
        if (!info->create) return Fail(object, info, "", "an abstract type cannot be added");
        if (!OnlyKeys(c, {"type", "id", "enabled", "fields"}, unknown))
            return Fail(object, info, "", "unknown member " + Log::Quote(unknown) + " (a component has type, id, enabled and fields)");
        ComponentEntry entry;
        entry.type = info;
        entry.object = object;
        entry.where = &c;
        if (auto en = c.find("enabled"); en != c.end()) {
            if (!en->is_boolean()) return Fail(object, info, "", "\"enabled\" expects a boolean");
            entry.enabled = en->get<bool>();
        }
        if (auto f = c.find("fields"); f != c.end()) {
            if (!f->is_object()) return Fail(object, info, "", std::string("\"fields\" expects an object, got ") + JsonKindName(*f));
            // Points into doc_, which the document keeps and which must not change after the
            // check. An empty object stays null here, so the field check and the build both skip
            // it.
            if (!f->empty()) entry.fields = &*f;
        }
        const int index = static_cast<int>(d_.components_.size());
        // Entered before the id is read, since AddId finds the component's type by this index when
        // it has to report an error.
        d_.components_.push_back(entry);
        d_.objects_[static_cast<size_t>(object)].types.push_back(info);
        if (auto id = c.find("id"); id != c.end() && !AddId(*id, object, index)) return false;
        return true;
    }

    // Checks each override against the template's document and stores the index of the object it
    // found, so Build needs no path lookup. Without "object" the path stays empty and means the
    // template's first object.
    bool Overrides(const Json& j, int object) {
        auto list = j.find("overrides");
        if (list == j.end()) return true;
        if (!list->is_array()) return Fail(object, nullptr, "", "\"overrides\" expects an array");
        const SceneDocument& inner = d_.objects_[static_cast<size_t>(object)].instanceOf->document();
        for (const Json& o : *list) {
            std::string unknown;
            if (!o.is_object() || !OnlyKeys(o, {"object", "type", "fields"}, unknown))
                return Fail(object, nullptr, "", "an override is {\"object\": path, \"type\": name, \"fields\": {...}}");
            std::string path;
            if (auto p = o.find("object"); p != o.end()) {
                if (!p->is_string()) return Fail(object, nullptr, "", "an override's \"object\" expects a path of names");
                path = p->get<std::string>();
            }
            int target = inner.FindByPath(path);
            if (target < 0) return Fail(object, nullptr, "", "the template has no object " + Log::Quote(path));
            const ObjectEntry& te = inner.objects_[static_cast<size_t>(target)];
            // An instance entry has no component run in this table that an override could address.
            if (te.instanceOf) return Fail(object, nullptr, "", Log::Quote(path) + " is itself a template instance; override it in its own template");
            auto type = o.find("type");
            const TypeInfo* info = type != o.end() && type->is_string() ? TypeRegistry::Find(type->get_ref<const std::string&>()) : nullptr;
            if (!info) return Fail(object, nullptr, "", "an override needs the \"type\" of a component of the template");
            bool has = false;
            // A base type is accepted too when one of the components derives from it; Build then
            // picks the first match in file order. The transform is not in this run.
            for (int k = 0; k < te.componentCount; ++k)
                if (inner.components_[static_cast<size_t>(te.firstComponent + k)].type->IsA(*info)) has = true;
            if (!has) return Fail(object, info, "", "the template's object " + Log::Quote((path.empty() ? te.name : path)) + " has no " + info->name);
            auto fields = o.find("fields");
            if (fields == o.end() || !fields->is_object()) return Fail(object, info, "", "an override needs \"fields\"");
            d_.overrides_.push_back({object, target, info, &*fields});
        }
        return true;
    }

    // Passes a null target, so values are checked and nothing is written, and collects the assets
    // that the fields name without loading them.
    bool Fields() {
        JsonReadOptions options;
        options.references = this;
        options.loadAssets = false;
        std::vector<std::pair<std::string, std::string>> assets;
        options.assetsNamed = &assets;
        for (const ComponentEntry& c : d_.components_) {
            if (!c.fields) continue;
            FieldReadError err;
            if (!ReadComponentFields(*c.type, *c.fields, nullptr, options, err)) return Fail(c.object, c.type, err.field, err.message);
        }
        for (const Override& o : d_.overrides_) {
            FieldReadError err;
            if (!ReadComponentFields(*o.type, *o.fields, nullptr, options, err)) return Fail(o.object, o.type, err.field, err.message);
        }
        // The templates that fields name (copied at run time) are used by the document too.
        for (const auto& [type, path] : assets)
            if (type == Template::kAssetType) AddTemplatePath(path);
        return true;
    }

    SceneDocument& d_;
    std::string message_;
};

// ---- building ----------------------------------------------------------------------------------

class SceneDocument::Builder : public JsonReferenceResolver {
public:
    // Serves one document during one build, and each instance gets a builder of its own. Only a
    // reference is kept, so the document must outlive the builder.
    Builder(const SceneDocument& d) : d_(d) {}

    // Does the same lookup as the Checker, but also gives the built object. It is used while
    // fields are read, when the objects, components and nested builders of this document are
    // complete.
    bool Resolve(std::string_view id, JsonTarget& out) override {
        out = {};
        auto it = d_.ids_.find(std::string(id));
        if (it == d_.ids_.end()) {
            // "<instance id>/<path>": follow the instances' own builders down to the object.
            int instance = -1;
            std::string_view path;
            if (!d_.SplitInstanceId(id, instance, path) || instanceOf_[static_cast<size_t>(instance)] < 0) return false;
            const Builder* b = instances_[static_cast<size_t>(instanceOf_[static_cast<size_t>(instance)])].get();
            const SceneDocument* inner = nullptr;
            std::vector<int> hops;
            const int target = b->d_.WalkPath(path, inner, &hops);
            if (target < 0) return false;
            // Each hop is the index of an instance entered on the way, counted in the document
            // being left, so b has to move down in step. For the path "A/B", where A is itself an
            // instance, the one hop is A's index, and B is then looked up in A's builder.
            for (int hop : hops) {
                const int k = b->instanceOf_[static_cast<size_t>(hop)];
                if (k < 0) return false;
                b = b->instances_[static_cast<size_t>(k)].get();
            }
            out.objectComponents = &inner->objects_[static_cast<size_t>(target)].types;
            out.object = b->objects[static_cast<size_t>(target)];
            return true;
        }
        if (it->second.component >= 0) {
            out.componentType = d_.components_[static_cast<size_t>(it->second.component)].type;
            out.object = components[static_cast<size_t>(it->second.component)];
        } else {
            out.objectComponents = &d_.objects_[static_cast<size_t>(it->second.object)].types;
            out.object = objects[static_cast<size_t>(it->second.object)];
        }
        return true;
    }

    void Build(Scene& scene, Transform* parent) {
        Engine& engine = Engine::Current();
        objects.assign(d_.objects_.size(), nullptr);
        components.assign(d_.components_.size(), nullptr);
        // Kept for the overrides and for references into the instances.
        std::vector<std::unique_ptr<Builder>>& instances = instances_;
        std::vector<int>& instanceOf = instanceOf_;
        instances.clear();
        instanceOf.assign(d_.objects_.size(), -1);

        for (size_t i = 0; i < d_.objects_.size(); ++i) {
            const ObjectEntry& e = d_.objects_[i];
            // The parent's slot is already filled, because parents come before their children in
            // the table.
            Transform* under = e.parent >= 0 ? &objects[static_cast<size_t>(e.parent)]->transform() : parent;
            if (e.instanceOf) {
                auto inner = std::make_unique<Builder>(e.instanceOf->document());
                // The nested build runs to its end, with the template's own fields and overrides,
                // before the members of this entry are set on its root. The outer values therefore
                // win, and members the entry does not give keep what the template set.
                inner->Build(scene, under);
                SceneObject* root = inner->objects[0];
                if (e.hasName) root->SetName(e.name);
                if (e.hasTag) root->SetTag(e.tag);
                if (e.hasLayer) root->SetLayer(e.layer);
                if (e.hasActive) root->SetActive(e.active);
                Transform& t = root->transform();
                if (e.hasPosition) t.SetLocalPosition(e.position);
                if (e.hasRotation) t.SetLocalRotation(e.rotation);
                if (e.hasScale) t.SetLocalScale(e.scale);
                objects[i] = root;
                instanceOf[i] = static_cast<int>(instances.size());
                instances.push_back(std::move(inner));
                continue;
            }
            SceneObject* o = engine.CreateObject(e.name, &scene);
            if (!e.tag.empty()) o->SetTag(e.tag);
            if (e.layer != 0) o->SetLayer(e.layer);
            if (!e.active) o->SetActive(false);
            Transform& t = o->transform();
            // When only one of the two is given, the other comes from the entry's initial value.
            if (e.hasPosition || e.hasRotation) t.SetLocalPositionAndRotation(e.position, e.rotation);
            if (e.hasScale) t.SetLocalScale(e.scale);
            if (under) t.SetParent(under, false);
            for (int k = 0; k < e.componentCount; ++k) {
                const ComponentEntry& ce = d_.components_[static_cast<size_t>(e.firstComponent + k)];
                Component* c = o->AddComponent(*ce.type);
                if (c && !ce.enabled) c->SetEnabled(false);
                components[static_cast<size_t>(e.firstComponent + k)] = c;
            }
            objects[i] = o;
        }

        // Fields are read only after the objects and components exist, so a reference may point to
        // an entry further down the file. loadAssets keeps its default of true, so unlike the
        // check this pass loads the assets.
        JsonReadOptions options;
        options.references = this;
        for (size_t k = 0; k < d_.components_.size(); ++k) {
            const ComponentEntry& ce = d_.components_[k];
            // A component that could not be added is null here and is passed over.
            if (!ce.fields || !components[k]) continue;
            FieldReadError err;
            // A field that passed the check can still fail now, for instance when its asset does
            // not load. That is logged, and the build goes on with the next component.
            if (!ReadComponentFields(*ce.type, *ce.fields, components[k], options, err))
                Log::Error("[SceneDocument] " + d_.label_ + ": object " + Log::Quote(d_.ObjectLabel(ce.object)) + ", component " +
                           ce.type->name + ", field " + Log::Quote(err.field) + ": " + err.message);
        }
        for (const Override& ov : d_.overrides_) {
            // Overrides are stored for instances only, so the builder index is never -1. They are
            // read last, which lets them replace the template's values, and with this document's
            // resolver, so their references use the ids of this document and not the template's.
            Builder& inner = *instances[static_cast<size_t>(instanceOf[static_cast<size_t>(ov.object)])];
            const ObjectEntry& te = inner.d_.objects_[static_cast<size_t>(ov.target)];
            Component* target = nullptr;
            for (int k = 0; k < te.componentCount && !target; ++k) {
                size_t ci = static_cast<size_t>(te.firstComponent + k);
                // The inner builder's components line up with its document's table, so the index
                // that matches by type also gives the built component.
                if (inner.d_.components_[ci].type->IsA(*ov.type)) target = inner.components[ci];
            }
            FieldReadError err;
            if (target && !ReadComponentFields(*ov.type, *ov.fields, target, options, err))
                Log::Error("[SceneDocument] " + d_.label_ + ": object " + Log::Quote(d_.ObjectLabel(ov.object)) + ", override " +
                           ov.type->name + ", field " + Log::Quote(err.field) + ": " + err.message);
        }
    }

    // Both vectors run parallel to the document's tables: the object built for entry i is
    // objects[i], and for an instance entry that is the root of its template.
    std::vector<SceneObject*> objects;
    std::vector<Component*> components;

private:
    const SceneDocument& d_;
    std::vector<std::unique_ptr<Builder>> instances_;
    std::vector<int> instanceOf_;  // per object entry: its builder in `instances_`, or -1
};

// ---- the document --------------------------------------------------------------------------------

std::shared_ptr<const SceneDocument> SceneDocument::Parse(std::string_view text, const std::string& label,
                                                          std::string& error) {
    std::shared_ptr<SceneDocument> d(new SceneDocument());
    d->label_ = label;
    std::string parseError;
    if (!ParseJsonText(text, d->doc_, parseError)) {
        error = label + ": " + parseError;
        return nullptr;
    }
    Checker checker(*d);
    // A refused document is dropped here, so the caller gets either a fully checked one or null
    // with the reason in error.
    if (!checker.Run(error)) return nullptr;
    return d;
}

std::shared_ptr<const SceneDocument> SceneDocument::ReadFile(const std::string& path, const std::string& label,
                                                             std::string& error) {
    std::string text, reason;
    if (!ReadWholeFile(path, text, reason, kMaxDataFileBytes)) {
        // Errors carry the label and not the path, the same as those that Parse reports.
        error = label + ": the file cannot be read (" + reason + ")";
        return nullptr;
    }
    return Parse(text, label, error);
}

std::vector<SceneObject*> SceneDocument::Build(Scene& scene, Transform* parent) const {
    Builder b(*this);
    b.Build(scene, parent);
    std::vector<SceneObject*> roots;
    roots.reserve(rootCount_);
    // Entries without a parent are the roots of the document, in file order. When a parent
    // transform was passed in, they hang below it and are not roots of the scene.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].parent < 0) roots.push_back(b.objects[i]);
    return roots;
}

const std::vector<const TypeInfo*>& SceneDocument::RootTypes() const {
    // Gives an empty document a list to return by reference; being static, it outlives the call.
    static const std::vector<const TypeInfo*> none;
    return objects_.empty() ? none : objects_[0].types;
}

std::string SceneDocument::ObjectLabel(int index) const {
    std::vector<const std::string*> names;
    // Walks from the entry up to its root, then joins the names in reverse: Leaf, Child, Root
    // becomes "Root/Child/Leaf".
    for (int i = index; i >= 0; i = objects_[static_cast<size_t>(i)].parent) names.push_back(&objects_[static_cast<size_t>(i)].name);
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
    }
    return out;
}

bool SceneDocument::SplitInstanceId(std::string_view id, int& instance, std::string_view& path) const {
    // Ids may hold '/' themselves: every split is tried, the first that names an instance wins.
    for (size_t slash = id.find('/'); slash != std::string_view::npos; slash = id.find('/', slash + 1)) {
        // For "door/1/Lever" the first split asks for "door"; when that id names no instance, the
        // next asks for "door/1" and leaves the path "Lever". Ids of components and of plain
        // objects are passed over.
        auto it = ids_.find(std::string(id.substr(0, slash)));
        if (it == ids_.end() || it->second.component >= 0) continue;
        if (!objects_[static_cast<size_t>(it->second.object)].instanceOf) continue;
        instance = it->second.object;
        path = id.substr(slash + 1);
        return true;
    }
    return false;
}

// Follows names downwards from the first object, which the path itself does not name; an empty
// path gives that object. The result is an index into the table of the document put in last, or
// -1. On failure last is null, and hops may already hold some entries.
int SceneDocument::WalkPath(std::string_view path, const SceneDocument*& last, std::vector<int>* hops) const {
    const SceneDocument* doc = this;
    last = nullptr;
    if (doc->objects_.empty()) return -1;
    int current = 0;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view seg = path.substr(start, end - start);
        // Below a template instance the names are those of its template's objects.
        if (const auto& t = doc->objects_[static_cast<size_t>(current)].instanceOf) {
            // Recorded before doc changes, as the index belongs to the document being left.
            if (hops) hops->push_back(current);
            doc = &t->document();
            if (doc->objects_.empty()) return -1;
            // The instance and the first object of its template are the same scene object, so the
            // search goes on among that object's children.
            current = 0;
        }
        int found = -1;
        // Children have higher indices than their parent, so the search can start right after it.
        // Among siblings of one name the first in the file is taken.
        for (size_t i = static_cast<size_t>(current) + 1; i < doc->objects_.size(); ++i)
            if (doc->objects_[i].parent == current && doc->objects_[i].name == seg) {
                found = static_cast<int>(i);
                break;
            }
        if (found < 0) return -1;
        current = found;
        // Steps over the slash; after the last name start is one past the size, which ends the
        // loop.
        start = end + 1;
    }
    last = doc;
    return current;
}

// Walks like WalkPath but stays within this document: the objects inside an instance are not in
// this table, so a path that goes on below an instance gives -1. Overrides rely on this to reach
// only the template's own entries.
int SceneDocument::FindByPath(std::string_view path) const {
    if (objects_.empty()) return -1;
    int current = 0;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        int found = -1;
        for (size_t i = static_cast<size_t>(current) + 1; i < objects_.size(); ++i)
            if (objects_[i].parent == current && objects_[i].name == seg) {
                found = static_cast<int>(i);
                break;
            }
        if (found < 0) return -1;
        current = found;
        start = end + 1;
    }
    return current;
}

}  // namespace host
