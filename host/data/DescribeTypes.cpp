/*
 * Builds one JSON document describing the registered component types and the records and
 * enumerations their fields, statics and operations use. Types are walked first, and DescribeKind
 * notes in Collected each record and enumeration it meets. Records come next, since describing
 * them can add further names, and enumerations last, when their set is complete. Types are sorted
 * by name and the other two come from ordered maps, so the order of registration does not show in
 * these lists.
 */
#include "host/data/DescribeTypes.h"

#include <algorithm>
#include <map>
#include <memory>

#include "host/core/Component.h"

namespace host {
namespace {

// Keyed by name, so something used by many fields is described once. For a repeated name, emplace
// keeps the first entry.
struct Collected {
    std::map<std::string, const EnumInfo*> enums;
    std::map<std::string, const RecordInfo*> records;
};

// The kind of a value and what it refers to: {"kind": "list", "element": {...}} and so on.
OrderedJson DescribeKind(const TypeDesc& t, Collected& seen) {
    OrderedJson out = OrderedJson::object();
    out["kind"] = FieldKindName(t.kind);
    switch (t.kind) {
        case FieldKind::Enum:
            out["enum"] = t.enumInfo->name;
            seen.enums.emplace(t.enumInfo->name, t.enumInfo);
            break;
        case FieldKind::ComponentRef: out["type"] = t.componentType().name; break;
        case FieldKind::Asset: out["assetType"] = t.assetType; break;
        case FieldKind::List: out["element"] = DescribeKind(*t.element, seen); break;
        case FieldKind::Record:
            // Only the name is written and the fields are left to the later loop in DescribeTypes.
            // A record that contains a list of its own type therefore causes no endless recursion.
            out["record"] = t.record->name;
            seen.records.emplace(t.record->name, t.record);
            break;
        default: break;
    }
    return out;
}

OrderedJson DescribeField(const FieldInfo& f, void* owner, Collected& seen) {
    OrderedJson out = OrderedJson::object();
    out["name"] = f.name;
    OrderedJson kind = DescribeKind(*f.type, seen);
    // Merged into the field's own object, so "kind" and its details stand beside "name" instead of
    // one level down.
    for (auto it = kind.begin(); it != kind.end(); ++it) out[it.key()] = it.value();
    // Without an instance, as for an abstract type, the "default" key is left out.
    if (owner) out["default"] = WriteJsonValue(*f.type, f.Address(owner));
    return out;
}

}  // namespace

OrderedJson DescribeTypes() {
    std::vector<const TypeInfo*> types;
    for (const TypeInfo* t : TypeRegistry::All())
        if (t->base) types.push_back(t);  // every type but the root Component
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });

    Collected seen;
    OrderedJson typeList = OrderedJson::array();
    for (const TypeInfo* t : types) {
        OrderedJson d = OrderedJson::object();
        d["name"] = t->name;
        d["base"] = t->base->name;
        d["priority"] = t->priority;
        // A type without a create function cannot be instantiated, so it also gets no defaults
        // below.
        d["abstract"] = t->create == nullptr;
        // Defaults are read from a freshly constructed instance that is never attached.
        std::unique_ptr<Component> instance(t->create ? t->create() : nullptr);
        OrderedJson fields = OrderedJson::array();
        for (const FieldInfo* f : t->AllFields()) fields.push_back(DescribeField(*f, instance.get(), seen));
        d["fields"] = std::move(fields);
        // Statics: their value now, which before anything has run is the value they start with.
        OrderedJson statics = OrderedJson::array();
        // Only the statics of this type itself, whereas the operations below are gathered over the
        // whole ancestry.
        for (const StaticInfo& st : t->statics) {
            OrderedJson o = OrderedJson::object();
            o["name"] = st.name;
            // A static without a value type is an event; it has no value to write, so it gets a
            // kind but no default.
            if (!st.type) {
                o["kind"] = "staticEvent";
            } else {
                OrderedJson kind = DescribeKind(*st.type, seen);
                for (auto it = kind.begin(); it != kind.end(); ++it) o[it.key()] = it.value();
                o["default"] = WriteJsonValue(*st.type, st.address);
            }
            statics.push_back(std::move(o));
        }
        if (!statics.empty()) d["statics"] = std::move(statics);
        OrderedJson ops = OrderedJson::array();
        for (const TypeInfo* a : t->ancestry)
            for (const OperationInfo& op : a->operations) {
                OrderedJson o = OrderedJson::object();
                o["name"] = op.name;
                // Without an argument the key stays and holds JSON null.
                o["argument"] = op.hasArgument ? DescribeKind(*op.argument, seen) : OrderedJson();
                ops.push_back(std::move(o));
            }
        d["operations"] = std::move(ops);
        typeList.push_back(std::move(d));
    }

    // Records may name further enumerations and records; describe until nothing new appears.
    OrderedJson records = OrderedJson::object();
    std::map<std::string, OrderedJson> recordDescs;
    // Each noted name gets one description, so equal sizes mean that all are done. If a type uses
    // record A and A holds a B, the first pass describes A and notes B (1 of 2), the second
    // describes B (2 of 2) and the loop ends.
    while (recordDescs.size() < seen.records.size()) {
        // Goes over a copy of the map, because DescribeField adds to seen.records during the pass;
        // new names wait for the next one.
        for (const auto& [name, info] : std::map<std::string, const RecordInfo*>(seen.records)) {
            if (recordDescs.count(name)) continue;
            // Holds a default record alive while its fields are read as defaults; def must outlive
            // the inner loop.
            std::shared_ptr<void> def = info->makeDefault();
            OrderedJson fields = OrderedJson::array();
            for (const FieldInfo& f : info->fields) fields.push_back(DescribeField(f, def.get(), seen));
            recordDescs[name] = OrderedJson{{"fields", std::move(fields)}};
        }
    }
    for (auto& [name, d] : recordDescs) records[name] = std::move(d);

    OrderedJson enums = OrderedJson::object();
    // Must follow the record loop, which can still add enumerations that no component field names
    // directly.
    for (const auto& [name, info] : seen.enums) {
        OrderedJson values = OrderedJson::array();
        for (const auto& [n, v] : info->values) values.push_back(OrderedJson{{"name", n}, {"value", v}});
        enums[name] = std::move(values);
    }

    OrderedJson out = OrderedJson::object();
    out["format"] = 1;
    out["types"] = std::move(typeList);
    out["records"] = std::move(records);
    out["enums"] = std::move(enums);
    return out;
}

std::string DescribeTypesJson() { return DumpJson(DescribeTypes(), 2) + "\n"; }

}  // namespace host
