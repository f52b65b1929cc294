/*
 * Checks JSON reading and writing for single floats, plain records, component fields and raw text,
 * and the JSON description of the registered types. Records go straight between struct and text,
 * while component fields need the FieldJson fixture, whose MapResolver turns ids into objects on
 * reading and objects into ids on writing. Failure tests look for part of the message, so the
 * field path and the wording are held fixed along with the refusal. The layer names and the log
 * capture are shared by the whole program, so the fixture resets them before each of its tests.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstring>
#include <map>

#include "host/core/Log.h"
#include "host/data/ComponentJson.h"
#include "host/data/DescribeTypes.h"
#include "host/data/JsonRecord.h"
#include "tests/data/TestTypes.h"

using namespace host;
using datatest::Everything;
using datatest::Target;

namespace datatest {
// A saved record in the shape the checkpoint service writes.
struct AttachRec {
    std::string name;
    bool active = false;
    float lpx = 0, lpy = 0;
};
// The nested list lets error paths such as attaches[0].active be tested.
struct SaveRec {
    std::string scene;
    float px = 0, py = 0, pz = 0;
    std::vector<AttachRec> attaches;
};
}  // namespace datatest
HOST_RECORD(datatest::AttachRec)
HOST_RECORD(datatest::SaveRec)
HOST_DEFINE_RECORD(datatest::AttachRec, "AttachRec") {
    HOST_FIELD(r, name);
    HOST_FIELD(r, active);
    HOST_FIELD(r, lpx);
    HOST_FIELD(r, lpy);
}
// Members are written in the order of these lines, and a test below compares the full text, so
// moving a line changes the expected output.
HOST_DEFINE_RECORD(datatest::SaveRec, "SaveRec") {
    HOST_FIELD(r, scene);
    HOST_FIELD(r, px);
    HOST_FIELD(r, py);
    HOST_FIELD(r, pz);
    HOST_FIELD(r, attaches);
}

namespace {

// Sends a float through the writer's text and back. A failed read is reported here with its text,
// and the test goes on to compare the result.
float ThroughText(float f) {
    std::string text = DumpJson(OrderedJson(JsonFloat(f)));
    Json back = Json::parse(text);
    float out = -1;
    EXPECT_TRUE(FloatFromJson(back, out)) << text;
    return out;
}

TEST(JsonFloats, ShortestFormReadsBackAsTheSameFloat) {
    // Whole numbers keep a ".0", as in 16777216.0, so the text still shows a float and not an
    // integer.
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"}, {1.0f / 3.0f, "0.33333334"}, {-2.5f, "-2.5"}, {16777216.0f, "16777216.0"},
        {3.4028235e38f, "3.4028235e+38"}, {1e-45f, "1e-45"}, {-0.0f, "-0.0"},
    };
    for (auto [f, text] : cases) {
        EXPECT_EQ(DumpJson(OrderedJson(JsonFloat(f))), text);
        // Bits are compared because -0.0f equals 0.0f as a value, and a lost sign would go unseen.
        EXPECT_EQ(std::bit_cast<uint32_t>(ThroughText(f)), std::bit_cast<uint32_t>(f)) << text;
    }
    // A sweep over the whole bit range, denormals and huge values included.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 99991) {
        // The 64-bit counter can pass 0xFFFFFFFF and so end the loop, which a 32-bit one never
        // could. The step of 99991 leaves about 43,000 patterns to try.
        float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
        // JSON has no number for infinity or NaN, so these patterns cannot make the round trip.
        // The end of the test shows infinity being written as null.
        if (!std::isfinite(f)) continue;
        ASSERT_EQ(std::bit_cast<uint32_t>(ThroughText(f)), static_cast<uint32_t>(bits));
    }
    float out;
    // The largest float is about 3.4e38, so 1e39 is valid JSON but fits no float.
    EXPECT_FALSE(FloatFromJson(Json::parse("1e39"), out));
    // This builds a JSON string holding the character 1, not a number, and strings are not
    // converted.
    EXPECT_FALSE(FloatFromJson(Json("1"), out));
    float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(WriteJsonValue(TypeDescOf<float>(), &inf).is_null());
}

TEST(JsonRecords, MembersInDeclarationOrderAndBack) {
    datatest::SaveRec rec;
    rec.scene = "Level1";
    rec.px = 0.1f;
    rec.py = -3.25f;
    rec.pz = 1e-7f;
    rec.attaches = {{"Heart", true, 0.3f, 2}, {"Feather", false, 0, 0}};
    std::string text = RecordToJson(rec);
    // The full text is compared, which fixes member order, the absence of blanks and the form of
    // numbers: lpy was set to 2 and comes out as 2.0, and 1e-7f as 1e-07.
    EXPECT_EQ(text,
              R"({"scene":"Level1","px":0.1,"py":-3.25,"pz":1e-07,"attaches":[{"name":"Heart","active":true,"lpx":0.3,)"
              R"("lpy":2.0},{"name":"Feather","active":false,"lpx":0.0,"lpy":0.0}]})");
    datatest::SaveRec back;
    ASSERT_TRUE(RecordFromJson(text, back));
    EXPECT_EQ(back.scene, "Level1");
    // Exact equality is right here, since the shortest text reads back as the same float.
    EXPECT_EQ(back.px, 0.1f);
    EXPECT_EQ(back.pz, 1e-7f);
    ASSERT_EQ(back.attaches.size(), 2u);
    EXPECT_EQ(back.attaches[0].lpx, 0.3f);
    EXPECT_TRUE(back.attaches[0].active);

    // Missing members keep their defaults.
    datatest::SaveRec partial;
    ASSERT_TRUE(RecordFromJson(R"({"scene":"A"})", partial));
    EXPECT_EQ(partial.px, 0.0f);
    EXPECT_TRUE(partial.attaches.empty());
}

TEST(JsonRecords, BadTextIsRefusedWithAReasonAndLeavesTheRecord) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"scene": 3})", "scene: expects a string, got an integer"},
        {R"({"px": "a"})", "px: expects a number, got a string"},
        {R"({"px": 1e39})", "px: number outside the float range"},
        {R"({"nope": 1})", "unknown field \"nope\" of SaveRec"},
        {R"({"attaches": [{"active": 1}]})", "attaches[0].active: expects a boolean, got an integer"},
        {"[1]", "expects a SaveRec object, got an array"},
        {"{\n  \"scene\": \"A\",\n  oops\n}", "JSON syntax error at line 3, column 3"},
        {"", "JSON syntax error at line 1, column 1"},
    };
    for (auto [text, message] : cases) {
        datatest::SaveRec rec;
        // Set beforehand so that a refused text can be seen to leave the record as it was, even
        // when scene itself is the bad member.
        rec.scene = "kept";
        std::string error;
        EXPECT_FALSE(RecordFromJson(text, rec, &error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
        EXPECT_EQ(rec.scene, "kept");
    }
}

// Resolves ids to live objects and components of a test engine.
class MapResolver : public JsonReferenceResolver {
public:
    // Files an object or component under an id. A scene object's component types are listed at
    // this moment, so its components must be attached before it is added.
    void Add(const std::string& id, Object* o) {
        // The target keeps a pointer to the types vector of its own entry. That holds because
        // std::map does not move its entries when others are added; a container that does would
        // leave the pointer dangling.
        Entry& e = entries_[id];
        e.target.object = o;
        if (auto* so = dynamic_cast<SceneObject*>(o)) {
            for (const auto& c : so->components()) e.types.push_back(&c->Type());
            e.target.objectComponents = &e.types;
        } else {
            // What is not a SceneObject is cast to Component unchecked, so no other kind of Object
            // may be passed in.
            e.target.componentType = &static_cast<Component*>(o)->Type();
        }
    }
    // The copy handed out still points into entries_, so the resolver must outlive its use. For an
    // unknown id, out is left alone.
    bool Resolve(std::string_view id, JsonTarget& out) override {
        auto it = entries_.find(std::string(id));
        if (it == entries_.end()) return false;
        out = it->second.target;
        return true;
    }
    // Searches by object, the reverse of Resolve. The "?" means not found, and the writer's
    // callback in SetUp tests for exactly that text.
    std::string IdOf(const Object* o) const {
        for (const auto& [id, e] : entries_)
            if (e.target.object == o) return id;
        return "?";
    }

private:
    struct Entry {
        JsonTarget target;
        std::vector<const TypeInfo*> types;
    };
    std::map<std::string, Entry> entries_;
};

class FieldJson : public ::testing::Test {
protected:
    void SetUp() override {
        Layers::Reset();
        // Layers 3 and 5 stand for the bits 8 and 32, so Ground and Player together make the mask
        // 40 that a test below gives as a number.
        Layers::SetName(3, "Ground");
        Layers::SetName(5, "Player");
        // One test counts log lines, so lines from earlier tests must be gone.
        Log::ClearCapture();
        datatest::RegisterBlobLoader();
        a = engine.CreateObject("A");
        holder = engine.CreateObject("Holder");
        target = holder->AddComponent<Target>();
        subject = engine.CreateObject("Subject")->AddComponent<Everything>();
        // Ids are filed after the Target was attached, because Add lists the components that exist
        // when it runs.
        refs.Add("a", a);
        refs.Add("holder", holder);
        refs.Add("holder.target", target);
        read.references = &refs;
        // Turns a reference into what the file should hold: null for none, otherwise the id. The
        // transform in "place" has no id of its own, so it is written as "holder".
        write.reference = [this](const Object* o, const TypeDesc&) -> OrderedJson {
            if (!o) return nullptr;
            std::string id = refs.IdOf(o);
            // A component without an id of its own is named by its object.
            if (id == "?" && dynamic_cast<const Component*>(o)) id = refs.IdOf(&static_cast<const Component*>(o)->object());
            return id;
        };
    }
    // Puts the shared layer table back, so the names set here do not reach tests that run later.
    void TearDown() override { Layers::Reset(); }

    // Declared first and therefore destroyed last, after the members that point to its objects.
    // The fixture itself deletes none of those objects.
    Engine engine;
    SceneObject* a = nullptr;
    SceneObject* holder = nullptr;
    Target* target = nullptr;
    Everything* subject = nullptr;
    MapResolver refs;
    JsonReadOptions read;
    JsonWriteOptions write;
};

TEST_F(FieldJson, EveryKindRoundTrips) {
    // Every field set away from its default, in the form the writer produces.
    const char* canonical = R"({
      "flag": false, "count": -12, "speed": 0.1, "label": "héllo \"quoted\"", "mood": "Calm",
      "v2": [0.5, -1.0], "v3": [1.0, 2.5, -3.0], "v4": [0.0, 1.0, 2.0, 3.0],
      "rot": [0.0, 0.70710677, 0.0, 0.70710677], "tint": [0.2, 0.4, 0.6, 0.8],
      "mask": ["Ground", "Player"], "key": "Escape",
      "other": "a", "target": "holder.target", "place": "holder", "blob": null,
      "numbers": [1.0, 2.0, 0.3], "others": ["a", null, "holder"],
      "steps": [{"seconds": 2.0, "text": "one", "mood": "Angry", "offset": [1.0, 0.0, 0.0],
                 "inner": {"count": 5, "weights": [0.25]}, "who": "a"},
                {"seconds": 0.5, "text": "", "mood": "Calm", "offset": [0.0, 0.0, 0.0],
                 "inner": {"count": 2, "weights": []}, "who": null}],
      "step": {"seconds": 3.0, "text": "solo", "mood": "Calm", "offset": [0.0, 1.0, 0.0],
               "inner": {"count": 1, "weights": [1.0, 2.0]}, "who": "holder"},
      "onDone": [{"target": "holder.target", "operation": "HitWith", "argument": 4},
                 {"target": "a", "operation": "SetActive", "argument": false}],
      "ease": [[0.0, 0.0, 0.0, 2.0], [1.0, 1.0, 0.5, 0.0]],
      "spawn": null, "_running": true
    })";
    Json in = Json::parse(canonical);
    FieldReadError err;
    ASSERT_TRUE(ReadComponentFields(Everything::StaticType(), in, subject, read, err)) << err.field << ": " << err.message;
    EXPECT_TRUE(subject->running());
    EXPECT_EQ(subject->target.Get(), target);
    // The id names an object, while the field wants a Transform, so the reader picks that object's
    // transform.
    EXPECT_EQ(subject->place.Get(), &holder->transform());
    ASSERT_EQ(subject->steps.size(), 2u);
    EXPECT_EQ(subject->steps[0].who.Get(), a);

    OrderedJson out = ComponentFieldsToJson(*subject, write);
    // The output goes through text before it is compared, so the float 0.1f must be written as 0.1
    // to match. Blanks in the text above do not matter.
    EXPECT_EQ(Json::parse(DumpJson(out)), in);
    // Written in registration order.
    EXPECT_EQ(out.begin().key(), "flag");

    // Runs the two calls read from the text: HitWith(4) on the target, then SetActive(false) on a.
    // This shows that they work and do not merely read back alike.
    subject->onDone.Invoke();
    EXPECT_EQ(target->hits, 1);
    EXPECT_EQ(target->lastArg, 4);
    EXPECT_FALSE(a->activeSelf());
}

TEST_F(FieldJson, AlternativeSpellingsAreRead) {
    // Each value here is a second accepted form: an enum by number, a colour as hex, a rotation as
    // Euler angles, a mask as bits, a curve by name, and whole numbers in a float vector.
    Json in = Json::parse(R"({"mood": 0, "tint": "#FF800080", "rot": {"euler": [0, 90, 0]},
                              "mask": 40, "ease": "linear", "v3": [1, 2, 3]})");
    FieldReadError err;
    ASSERT_TRUE(ReadComponentFields(Everything::StaticType(), in, subject, read, err)) << err.message;
    EXPECT_EQ(subject->mood, datatest::Mood::Calm);
    // The hex pairs are red, green, blue and alpha. Green and alpha are both 80, which is 128 of
    // 255.
    EXPECT_FLOAT_EQ(subject->tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(subject->tint.a, 128.0f / 255.0f);
    // A quaternion stores the sine of half the angle, so 90 degrees about y gives sin 45, about
    // 0.7071.
    EXPECT_NEAR(subject->rot.y, 0.70710677f, 1e-6f);
    EXPECT_EQ(subject->mask.bits, 40u);
    EXPECT_FLOAT_EQ(subject->ease.Evaluate(0.25f), 0.25f);
    EXPECT_EQ(subject->v3, (Vector3{1, 2, 3}));
}

TEST_F(FieldJson, WrongValuesNameTheFieldAndTheProblem) {
    // Several cases sit on an edge: 3000000000 is above the int limit of 2147483647, and mood 1
    // falls in the gap between Calm 0 and Angry 3. "holder.target" is a component where an object
    // is wanted, and "a" is an object without the component wanted.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"count": 1.5})", "count: expects an integer, got a number"},
        {R"({"count": 3000000000})", "count: integer out of range"},
        {R"({"flag": "yes"})", "flag: expects a boolean, got a string"},
        {R"({"mood": "Happy"})", "mood: \"Happy\" is not a value of Mood"},
        {R"({"mood": 1})", "mood: 1 is not a value of Mood"},
        {R"({"v3": [1, 2]})", "v3: expects a vector [x, y, z], got an array"},
        {R"({"rot": [0, 0, 0, 0]})", "rot: a rotation quaternion may not be zero"},
        {R"({"tint": "#12345"})", "tint: expects a colour"},
        {R"({"mask": ["Nowhere"]})", "mask: unknown layer \"Nowhere\""},
        {R"({"key": "Hyper"})", "key: unknown key \"Hyper\""},
        {R"({"other": "zz"})", "other: unknown id \"zz\""},
        {R"({"other": "holder.target"})", "other: \"holder.target\" names a component"},
        {R"({"target": "a"})", "target: \"a\" has no Target"},
        {R"({"target": 3})", "target: expects an id (string) or null, got an integer"},
        {R"({"blob": 5})", "blob: expects a content path of a Blob or null"},
        {R"({"numbers": [1, "x"]})", "numbers[1]: expects a number, got a string"},
        {R"({"steps": [{}, {"inner": {"weights": [true]}}]})", "steps[1].inner.weights[0]: expects a number"},
        {R"({"step": {"colour": 1}})", "step: unknown field \"colour\" of Step"},
        {R"({"onDone": [{"target": "holder.target", "operation": "Nope"}]})", "onDone[0]: Target has no operation \"Nope\""},
        {R"({"onDone": [{"target": "holder.target", "operation": "Hit", "argument": 1}]})",
         "onDone[0]: operation \"Hit\" takes no argument"},
        {R"({"onDone": [{"target": "holder.target", "operation": "HitWith", "argument": "x"}]})",
         "onDone[0].argument: expects an integer, got a string"},
        {R"({"onDone": [{"target": "a", "operation": "SetActive"}]})", "onDone[0]: SetActive needs a boolean argument"},
        {R"({"ease": [[0]]})", "ease: key 0 expects [time, value] or [time, value, in, out]"},
        {R"({"bogus": 1})", "bogus: unknown field of Everything"},
    };
    for (auto [text, message] : cases) {
        FieldReadError err;
        // No component is passed, so the values are checked without being stored anywhere, and the
        // refusals must come all the same.
        EXPECT_FALSE(ReadComponentFields(Everything::StaticType(), Json::parse(text), nullptr, read, err)) << text;
        std::string got = err.field + ": " + err.message;
        EXPECT_NE(got.find(message), std::string::npos) << text << " -> " << got;
    }
}

TEST_F(FieldJson, AssetsLoadThroughTheRegistryAndMissingOnesStayEmpty) {
    FieldReadError err;
    ASSERT_TRUE(ReadComponentFields(Everything::StaticType(), Json::parse(R"({"blob": "project.json"})"), subject, read, err));
    ASSERT_NE(subject->blob, nullptr);
    EXPECT_NE(subject->blob->text.find("buildList"), std::string::npos);
    // An asset is written back as the content path it was loaded from, not as its contents.
    EXPECT_EQ(ComponentFieldsToJson(*subject)["blob"], "project.json");

    // A path with nothing behind it does not fail the read. The field is emptied, dropping the
    // blob loaded above, and the path is logged once.
    ASSERT_TRUE(ReadComponentFields(Everything::StaticType(), Json::parse(R"({"blob": "nothing/here.txt"})"), subject, read, err));
    EXPECT_EQ(subject->blob, nullptr);
    EXPECT_EQ(Log::Count("nothing/here.txt"), 1u);
}

TEST(DescribeTypes, ListsTypesFieldsDefaultsAndOperations) {
    Json d = Json::parse(DescribeTypesJson());
    const Json* everything = nullptr;
    for (const Json& t : d["types"]) {
        EXPECT_NE(t["name"], "Component");
        // Points into d, so it is good only while d lives and is not changed.
        if (t["name"] == "Everything") everything = &t;
    }
    ASSERT_NE(everything, nullptr);
    EXPECT_EQ((*everything)["base"], "Component");
    std::map<std::string, Json> fields;
    // Filed by name, so the checks below do not depend on the order in which fields are listed.
    for (const Json& f : (*everything)["fields"]) fields[f["name"]] = f;
    // An enum default is given by its name, "Angry", and not by its number 3.
    EXPECT_EQ(fields["mood"], Json::parse(R"({"name":"mood","kind":"enum","enum":"Mood","default":"Angry"})"));
    EXPECT_EQ(fields["tint"]["default"], Json::parse("[1.0, 0.5, 0.25, 1.0]"));
    EXPECT_EQ(fields["target"], Json::parse(R"({"name":"target","kind":"component","type":"Target","default":null})"));
    EXPECT_EQ(fields["blob"]["assetType"], "Blob");
    EXPECT_EQ(fields["steps"]["element"], Json::parse(R"({"kind":"record","record":"Step"})"));
    // Each key of the curve is written in full as time, value, in and out, even where the last two
    // are zero.
    EXPECT_EQ(fields["ease"]["default"], Json::parse("[[0.0,0.0,0.0,0.0],[1.0,1.0,0.0,0.0]]"));
    EXPECT_EQ(fields["_running"]["default"], false);
    EXPECT_EQ(d["records"]["Step"]["fields"][0], Json::parse(R"({"name":"seconds","kind":"float","default":1.0})"));
    EXPECT_TRUE(d["records"].contains("Inner"));  // reached only through Step
    EXPECT_EQ(d["enums"]["Mood"], Json::parse(R"([{"name":"Calm","value":0},{"name":"Angry","value":3}])"));
    std::map<std::string, Json> ops;
    for (const Json& o : (*everything)["operations"]) ops[o["name"]] = o["argument"];
    // An operation without an argument is listed with null in its place.
    EXPECT_TRUE(ops["Ping"].is_null());
    EXPECT_EQ(ops["SetMood"], Json::parse(R"({"kind":"enum","enum":"Mood"})"));
}

}  // namespace

namespace {

TEST(JsonText, ReadsWhatTheStandardAllowsAsTheLibraryDoes) {
    // Some numbers sit at the edges of 64-bit integers: 18446744073709551615 is the largest
    // unsigned one and -9223372036854775808 the smallest signed one. The second text goes one past
    // each, where a reader has to turn to floating point.
    const char* texts[] = {
        R"({"a": [1, -2, 3.5, -0.0, 1e3, 1E-2, 0, 18446744073709551615, -9223372036854775808]})",
        R"({"big": 18446744073709551616, "neg": -9223372036854775809, "tiny": 1e-320, "small": -4.9e-324})",
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u4e2d\ud83d\ude00", "é中😀", ""])",
        " \t\r\n {\"nested\": {\"x\": [[], {}, [null, true, false]]}} \n",
        "\"just a string\"",
        "42",
    };
    for (const char* t : texts) {
        Json mine;
        std::string error;
        ASSERT_TRUE(ParseJsonText(t, mine, error)) << t << ": " << error;
        // Equality alone would let the integer 1 pass for 1.0, which is why the dumps are compared
        // as well.
        EXPECT_EQ(mine, Json::parse(t)) << t;
        EXPECT_EQ(mine.dump(), Json::parse(t).dump()) << t;  // the same number kinds too
    }
}

TEST(JsonText, RefusesBadTextWithItsPlace) {
    // 600 open brackets go past the limit of 512 levels, so the text is refused for its depth
    // before its missing end is reached.
    std::string deep(600, '[');
    // Columns count from 1 and point at the spot where reading failed. In "[01]" the 0 is a
    // complete number, so the 1 in column 3 stands where a comma or bracket should be. In "[1.]"
    // the bracket in column 4 stands where a digit is needed.
    const std::pair<std::string, std::string> cases[] = {
        {"", "line 1, column 1: unexpected end of the text"},
        {"{\"a\": 1,}", "line 1, column 9: expected a member name in quotes"},
        {"[1, 2,]", "line 1, column 7: unexpected ']'"},
        {"{\"a\" 1}", "line 1, column 6: expected ':' after a member name"},
        {"{\"a\": 1 \"b\": 2}", "line 1, column 9: expected ',' or '}' in an object"},
        {"[01]", "line 1, column 3: expected ',' or ']' in an array"},
        {"[1.]", "line 1, column 4: invalid number: expected a digit after '.'"},
        {"[-]", "line 1, column 3: invalid number"},
        {"[1e+]", "line 1, column 5: invalid number: expected a digit in the exponent"},
        {"{\"a\": 1, \"a\": 2}", "line 1, column 10: duplicate member \"a\""},
        {"[\"tab\there\"]", "line 1, column 6: invalid string: control character U+0009 must be escaped"},
        {"[\"\\x\"]", "line 1, column 4: invalid string: unknown escape"},
        {"[\"\\ud800\"]", "invalid string: a high surrogate must be followed by a low one"},
        {"[\"\\udc00\"]", "invalid string: a low surrogate without a high one"},
        {"[\"\xc0\xaf\"]", "line 1, column 3: invalid string: not valid UTF-8"},
        {"[\"\xed\xa0\x80\"]", "invalid string: not valid UTF-8"},
        {"[\"open", "unexpected end of the text inside a string"},
        {"[tru]", "line 1, column 2: unexpected 't'"},
        {"NaN", "unexpected 'N'"},
        {"[1e400]", "line 1, column 2: number out of range"},
        {"{}\n{}", "line 2, column 1: unexpected text after the JSON value"},
        {"[\n\n   \x01]", "line 3, column 4: unexpected byte 0x01"},
        {deep, "values nested deeper than 512 levels"},
    };
    for (const auto& [text, message] : cases) {
        Json out;
        std::string error;
        EXPECT_FALSE(ParseJsonText(text, out, error)) << text;
        // rfind with position 0 can match only at the very start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(error.rfind("JSON syntax error at ", 0), 0u) << error;
        EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
    }
}

}  // namespace
