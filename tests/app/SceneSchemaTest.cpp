/*
 * Checks that the JSON schema for scene files, the scenes the game ships and the scene loader
 * agree with each other. The Validator walks a parsed document against the schema, recursing
 * through Check and keeping the first failure for the test's message. Schema parses the generated
 * text afresh for each test that needs it, and the fixture loads the project before a test and
 * resets it afterwards. The tests then go both ways: documents that must pass, documents that must
 * be refused, and a generated scene that has to pass the schema and also load in an Engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

#include "app/Game.h"
#include "host/core/Component.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/DescribeTypes.h"
#include "host/data/JsonValue.h"
#include "host/data/SceneLoader.h"
#include "host/data/Project.h"
#include "host/data/SceneSchema.h"
#include "tests/TestFiles.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

using testfiles::ReadFile;

// A small validator of the JSON Schema keywords the scene schema uses (draft-07: type, enum,
// const, properties, required, additionalProperties, items, minItems, maxItems, minimum, maximum,
// pattern (only the colour's), anyOf, oneOf, allOf, not, if/then/else, $ref into the definitions). The first failure is
// kept with the place it was found at.
class Validator {
public:
    explicit Validator(const Json& schema) : root_(schema) {}

    // Starts at the root schema with an empty path. `error` is overwritten even on success, when
    // it becomes empty, so a caller can reuse one string for parsing and for validating.
    bool Validate(const Json& value, std::string& error) {
        error_.clear();
        bool ok = Check(root_, value, "");
        error = error_;
        return ok;
    }

private:
    // Only the first failure is recorded, since the ones after it are often its consequences. It
    // returns false so that a check can report and leave in one statement.
    bool Fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = (where.empty() ? "document" : where) + ": " + what;
        return false;
    }

    static bool HasType(const Json& v, const std::string& type) {
        if (type == "object") return v.is_object();
        if (type == "array") return v.is_array();
        if (type == "string") return v.is_string();
        if (type == "boolean") return v.is_boolean();
        if (type == "null") return v.is_null();
        if (type == "number") return v.is_number();
        // A float without a fraction counts as an integer, as draft-07 has it: 3.0 passes, 3.5
        // does not.
        if (type == "integer") return v.is_number_integer() || (v.is_number_float() && v.get<double>() == static_cast<int64_t>(v.get<double>()));
        return false;
    }

    // Checks without keeping an error (inside anyOf, oneOf and if).
    bool Quiet(const Json& s, const Json& v) {
        std::string saved = error_;
        // Fail writes only into an empty error_, so any text here silences it. Nested calls work
        // too: the inner one saves and restores the outer one's "x".
        error_ = "x";  // a failure now records nothing
        bool ok = Check(s, v, "");
        error_ = saved;
        return ok;
    }

    // Applies the keywords of `s` to `v` and stops at the first that fails; keywords that are
    // absent cost nothing. `at` grows with each step into the value: "" becomes ".objects", then
    // ".objects[0]", then ".objects[0].name".
    bool Check(const Json& s, const Json& v, const std::string& at) {
        // A $ref stands for the whole schema: whatever else is written beside it is ignored, as in
        // draft-07. "#/definitions/component" looks up "component" under the root's definitions. A
        // reference that leads nowhere is a failure, so a broken schema cannot pass a document by
        // accident.
        if (auto r = s.find("$ref"); r != s.end()) {
            const std::string ref = r->get<std::string>();
            const std::string prefix = "#/definitions/";
            if (ref.rfind(prefix, 0) != 0 || !root_["definitions"].contains(ref.substr(prefix.size())))
                return Fail(at, "unresolved $ref " + ref);
            return Check(root_["definitions"][ref.substr(prefix.size())], v, at);
        }
        // "type" may be one name or a list of names, of which one has to match.
        if (auto t = s.find("type"); t != s.end()) {
            bool any = false;
            if (t->is_array()) {
                for (const Json& one : *t) any = any || HasType(v, one.get<std::string>());
            } else {
                any = HasType(v, t->get<std::string>());
            }
            if (!any) return Fail(at, "expected " + t->dump() + ", got " + v.dump());
        }
        if (auto e = s.find("enum"); e != s.end()) {
            bool found = false;
            for (const Json& option : *e) found = found || option == v;
            if (!found) return Fail(at, v.dump() + " is not one of the listed values");
        }
        if (auto c = s.find("const"); c != s.end() && *c != v) return Fail(at, "expected " + c->dump());
        // Both bounds are inclusive, and they say nothing about values that are not numbers.
        if (v.is_number()) {
            if (auto m = s.find("minimum"); m != s.end() && v.get<double>() < m->get<double>()) return Fail(at, "below the minimum");
            if (auto m = s.find("maximum"); m != s.end() && v.get<double>() > m->get<double>()) return Fail(at, "above the maximum");
        }
        if (auto p = s.find("pattern"); p != s.end() && v.is_string()) {
            // The pattern is recognised by its exact text and then checked by hand below. If the
            // schema gains another pattern, strings under it fail here instead of passing
            // unchecked, and this branch has to learn it.
            if (*p != "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$") return Fail(at, "a pattern this validator does not know");
            const std::string text = v.get<std::string>();
            // The search starts after the '#'. For an empty text it finds nothing, so `hex` is
            // true and the test for empty below does the refusing. "#F2E8D5" has 7 characters and
            // passes; "#12" has 3 and fails.
            const bool hex = text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if (text.empty() || text[0] != '#' || !hex || (text.size() != 7 && text.size() != 9))
                return Fail(at, v.dump() + " is not a #RRGGBB or #RRGGBBAA colour");
        }
        if (v.is_array()) {
            if (auto m = s.find("minItems"); m != s.end() && v.size() < m->get<size_t>()) return Fail(at, "too few items");
            if (auto m = s.find("maxItems"); m != s.end() && v.size() > m->get<size_t>()) return Fail(at, "too many items");
            if (auto items = s.find("items"); items != s.end())
                for (size_t i = 0; i < v.size(); ++i)
                    if (!Check(*items, v[i], at + "[" + std::to_string(i) + "]")) return false;
        }
        if (v.is_object()) {
            if (auto req = s.find("required"); req != s.end())
                for (const Json& name : *req)
                    if (!v.contains(name.get<std::string>())) return Fail(at, "needs \"" + name.get<std::string>() + "\"");
            // Null when the schema lists no properties; each member then goes straight to the
            // additionalProperties test.
            const Json* props = s.contains("properties") ? &s["properties"] : nullptr;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (props && props->contains(it.key())) {
                    // Listed members are checked against their own schema. Others are refused only
                    // where additionalProperties is the literal false; otherwise they pass
                    // unchecked.
                    if (!Check((*props)[it.key()], it.value(), at + "." + it.key())) return false;
                } else if (auto extra = s.find("additionalProperties"); extra != s.end() && *extra == false) {
                    return Fail(at, "unknown member \"" + it.key() + "\"");
                }
            }
        }
        if (auto all = s.find("allOf"); all != s.end())
            for (const Json& one : *all)
                if (!Check(one, v, at)) return false;
        if (auto any = s.find("anyOf"); any != s.end()) {
            bool ok = false;
            // The alternatives are tried quietly, because one that does not fit is no failure so
            // long as another does. The message therefore names the place of the value, not what
            // was wrong inside each alternative.
            for (const Json& one : *any) ok = ok || Quiet(one, v);
            if (!ok) return Fail(at, "fits none of anyOf");
        }
        if (auto one = s.find("oneOf"); one != s.end()) {
            int fits = 0;
            // Every option is tried, with no early stop, because two that fit are as wrong as
            // none.
            for (const Json& option : *one) fits += Quiet(option, v) ? 1 : 0;
            if (fits != 1) return Fail(at, "fits " + std::to_string(fits) + " of oneOf");
        }
        if (auto no = s.find("not"); no != s.end() && Quiet(*no, v)) return Fail(at, "fits what \"not\" refuses");
        if (auto cond = s.find("if"); cond != s.end()) {
            // The condition only picks the branch, so it is tried quietly. The branch itself runs
            // through Check, which keeps its precise message and place.
            if (Quiet(*cond, v)) {
                if (auto then = s.find("then"); then != s.end() && !Check(*then, v, at)) return false;
            } else if (auto otherwise = s.find("else"); otherwise != s.end() && !Check(*otherwise, v, at)) {
                return false;
            }
        }
        return true;
    }

    // A reference, not a copy: the schema must outlive the validator, which is why the tests hold
    // it in a local declared first. A $ref is resolved from here however deep the check has gone.
    const Json& root_;
    std::string error_;
};

// Uses EXPECT because the fatal ASSERT macros need a function that returns void. After a parse
// error the test is marked failed but still runs on.
Json Schema() {
    Json schema;
    std::string error;
    EXPECT_TRUE(ParseJsonText(SceneSchemaJson(), schema, error)) << error;
    return schema;
}

// Every scene, template and example the game ships.
std::vector<fs::path> ShippedDocuments() {
    std::vector<fs::path> files;
    for (const char* folder : {"content/scenes", "content/templates", "content/examples"}) {
        // Iterating a folder that does not exist would throw. The paths are relative, so the tests
        // must run from the folder that holds content.
        if (!fs::exists(folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    return files;
}

class SceneSchemaTest : public ::testing::Test {
protected:
    void SetUp() override { Project::Load(); }
    void TearDown() override { Project::Reset(); }
};

}  // namespace

TEST_F(SceneSchemaTest, NamesEveryRegisteredTypeWithItsFieldsDefaultsAndEnumerations) {
    const Json schema = Schema();
    EXPECT_EQ(schema["$schema"], "http://json-schema.org/draft-07/schema#");
    const Json& defs = schema["definitions"];
    std::set<std::string> placeable;
    for (const Json& n : defs["component"]["properties"]["type"]["enum"]) placeable.insert(n.get<std::string>());
    for (const TypeInfo* t : TypeRegistry::All()) {
        if (!t->base) continue;
        SCOPED_TRACE(t->name);
        const std::string key = "fields." + t->name;
        ASSERT_TRUE(defs.contains(key));
        // A component may name just the types that can be created, except Transform; an abstract
        // type must be missing from the list.
        EXPECT_EQ(placeable.count(t->name) == 1, t->create != nullptr && t->name != "Transform");
        for (const FieldInfo* f : t->AllFields()) {
            const Json& field = defs[key]["properties"][f->name];
            ASSERT_TRUE(field.is_object()) << f->name;
            // A list's description opens with "list of" instead of the name of its kind. The rfind
            // with position 0 below is a prefix test.
            const std::string kind = f->type->kind == FieldKind::List ? "list of" : FieldKindName(f->type->kind);
            EXPECT_EQ(field["description"].get<std::string>().rfind(kind, 0), 0u) << f->name;
            EXPECT_EQ(field.contains("default"), t->create != nullptr) << f->name;
            if (f->type->kind == FieldKind::Enum) {
                // An enumeration has to accept each value both by its name and by its number.
                const Json& values = defs["enum." + f->type->enumInfo->name]["enum"];
                for (const auto& [name, number] : f->type->enumInfo->values) {
                    EXPECT_NE(std::find(values.begin(), values.end(), Json(name)), values.end()) << name;
                    EXPECT_NE(std::find(values.begin(), values.end(), Json(number)), values.end()) << number;
                }
            }
        }
    }
    // A field default as a scene file writes it, and the project's tags and layers.
    EXPECT_EQ(defs["fields.Camera"]["properties"]["clearMode"]["default"], "Color");
    const Json& tags = defs["object"]["else"]["properties"]["tag"]["enum"];
    EXPECT_NE(std::find(tags.begin(), tags.end(), Json("Player")), tags.end());
}

TEST_F(SceneSchemaTest, ShippedScenesAndTemplatesConform) {
    const Json schema = Schema();
    Validator validator(schema);
    const std::vector<fs::path> files = ShippedDocuments();
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        Json doc;
        std::string error;
        ASSERT_TRUE(ParseJsonText(ReadFile(file), doc, error)) << error;
        EXPECT_TRUE(validator.Validate(doc, error)) << error;
    }
}

// The schema refuses what the loader refuses for its form alone.
TEST_F(SceneSchemaTest, RefusesMisspeltMembersFieldsAndValues) {
    const Json schema = Schema();
    Validator validator(schema);
    // Each text is well-formed JSON, so the refusal must come from the schema and not from the
    // parser.
    const char* refused[] = {
        R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fields": {"fieldOfViwe": 3}}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fields": {"clearMode": "Sometimes"}}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fields": {"backgroundColor": "#12"}}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
        R"({"objects": [{"name": "A", "tag": "NoSuchTag"}]})",
        R"({"objects": [{"name": "A", "layer": "NoSuchLayer"}]})",
        R"({"objects": [{"name": "A", "rotation": {"euler": [1, 2]}}]})",
        R"({"objects": [{"template": "templates/Player.json", "components": []}]})",
        R"({"objects": [{"template": "templates/Player.json", "overrides": [{"type": "Camera", "fields": {"nope": 1}}]}]})",
        R"({"objects": [{"position": [0, 0, 0]}]})",
        R"({"format": 2, "objects": []})",
        R"({"objects": [], "extra": true})",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        Json doc;
        std::string error;
        ASSERT_TRUE(ParseJsonText(text, doc, error)) << error;
        EXPECT_FALSE(validator.Validate(doc, error));
    }
    // The counterpart that must pass, so that a schema refusing everything would be noticed. It
    // gives the layer and clearMode as numbers.
    Json fine;
    std::string error;
    ASSERT_TRUE(ParseJsonText(
        R"({"format": 1, "objects": [{"name": "A", "layer": 3, "rotation": {"euler": [0, 0, 5]},
            "components": [{"type": "Camera", "fields": {"clearMode": 1, "backgroundColor": "#F2E8D5"}}]}]})",
        fine, error));
    EXPECT_TRUE(validator.Validate(fine, error)) << error;
}

// What --describe-types lists is what a scene may say: a scene holding every concrete type with
// every field at its listed default loads, and conforms to the schema.
TEST_F(SceneSchemaTest, EveryTypeWithItsListedDefaultsLoadsAndConforms) {
    Json described;
    std::string error;
    ASSERT_TRUE(ParseJsonText(DescribeTypesJson(), described, error)) << error;
    Json objects = Json::array();
    for (const Json& type : described["types"]) {
        // The schema does not let a component name these, so they would fail the whole document.
        if (type["abstract"].get<bool>() || type["name"] == "Transform") continue;
        Json fields = Json::object();
        for (const Json& field : type["fields"]) fields[field["name"].get<std::string>()] = field["default"];
        // One object per type, named after it. Json::array is spelled out because a braced list
        // alone could be read as an object.
        objects.push_back({{"name", type["name"]},
                           {"components", Json::array({{{"type", type["name"]}, {"fields", std::move(fields)}}})}});
    }
    const Json doc = {{"objects", std::move(objects)}};
    const Json schema = Schema();
    Validator validator(schema);
    EXPECT_TRUE(validator.Validate(doc, error)) << error;

    // The process id keeps test runs going on side by side from sharing the file.
    const fs::path file = fs::path(::testing::TempDir()) / ("paperstitch_every_type_" + std::to_string(::getpid()) + ".json");
    testfiles::WriteFile(file, doc.dump(1));
    Engine engine;
    Log::ClearCapture();
    auto op = engine.Service<SceneLoader>().LoadFile(file.string());
    engine.Tick(1.0f / 60);
    // Removed before the assertions, since a failing ASSERT returns at once and would leave the
    // file behind.
    fs::remove(file);
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->done && !op->failed) << op->error;
}

// A zero quaternion is refused by the loader ("a rotation quaternion may not be zero"), and so by
// the schema; a unit one is fine.
TEST_F(SceneSchemaTest, RefusesAZeroRotationQuaternion) {
    const Json schema = Schema();
    Validator validator(schema);
    std::string error;
    // The second text mixes integers, floats and a minus zero, which all compare equal to 0, so
    // the refusal may not hang on how the zeros are written.
    for (const char* text : {R"({"objects": [{"name": "A", "rotation": [0, 0, 0, 0]}]})",
                             R"({"objects": [{"name": "A", "rotation": [0.0, -0.0, 0, 0.0]}]})"}) {
        Json doc;
        ASSERT_TRUE(ParseJsonText(text, doc, error)) << error;
        EXPECT_FALSE(validator.Validate(doc, error)) << text;
    }
    Json fine;
    ASSERT_TRUE(ParseJsonText(R"({"objects": [{"name": "A", "rotation": [0, 0, 0, 1]}]})", fine, error));
    EXPECT_TRUE(validator.Validate(fine, error)) << error;
}

TEST(SceneSchemaOption, PrintsTheSchemaAndQuits) {
    app::GameOptions o;
    o.sceneSchema = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::RunGame(o), 0);
    Json printed;
    std::string error;
    // The whole of stdout has to parse as one document, so any other line printed there would fail
    // the test.
    ASSERT_TRUE(ParseJsonText(::testing::internal::GetCapturedStdout(), printed, error)) << error;
    EXPECT_TRUE(printed["definitions"].contains("fields.PlayerController"));
    // This test runs without the fixture, so it resets the project itself.
    Project::Reset();
}
