/*
 * Registers a component with several kinds of field and checks that its type, fields and
 * operations can be reached by name. The low-level path goes from a TypeInfo to a FieldInfo, from
 * there to the field's address in one instance, and then through ReadValue or WriteValue;
 * ReadField does the reading in one call and gives an empty value where the field does not fit.
 * SendMessage and SceneEvent use the operation names that components register. The type and enum
 * registrations stand at namespace scope, outside the tests that use them.
 */
#include <gtest/gtest.h>

#include "host/core/SceneEvent.h"
#include "tests/core/TestComponents.h"

using namespace host;
using coretest::Early;
using coretest::Recorder;

namespace coretest {
// Note and Memo differ in nothing but their type name, which is enough for a field holding one to
// be refused when read as the other.
class Note : public host::Asset {
public:
    // The constant names the type without an instance, and the override gives the same name
    // through the base class, so both must stay equal.
    static constexpr const char* kAssetType = "Note";
    const char* AssetType() const override { return kAssetType; }
};
class Memo : public host::Asset {
public:
    static constexpr const char* kAssetType = "Memo";
    const char* AssetType() const override { return kAssetType; }
};
// The gap between 0 and 3 matters: Angry is the second entry but has value 3, so a look-up by
// position would give a wrong name.
enum class Mood { Calm = 0, Angry = 3 };
struct Step {
    float seconds = 1.0f;
    std::string text = "hi";
    Mood mood = Mood::Calm;
};
class WithEverything : public host::Component {
    HOST_COMPONENT(WithEverything, host::Component)
    std::vector<Step> steps;
    Ref<Recorder> target;
    Ref<SceneObject> other;
    Mood mood = Mood::Angry;
    LayerMask mask;
    std::shared_ptr<Note> note;

private:
    // Private, yet registered below like the public fields, so it can be read and written by name.
    bool _running = true;
};
}  // namespace coretest

// Names and numbers repeat the enum by hand, so a value added there needs an entry here as well.
HOST_ENUM(coretest::Mood, "Mood", {"Calm", 0}, {"Angry", 3})
HOST_RECORD(coretest::Step)
HOST_DEFINE_RECORD(coretest::Step, "Step") {
    // The order of these lines is the order of the record's fields; a test below takes fields[2]
    // to be mood.
    HOST_FIELD(r, seconds);
    HOST_FIELD(r, text);
    HOST_FIELD(r, mood);
}

namespace coretest {
HOST_REGISTER_COMPONENT(WithEverything, 0) {
    HOST_FIELD(t, steps);
    HOST_FIELD(t, target);
    HOST_FIELD(t, other);
    HOST_FIELD(t, mood);
    HOST_FIELD(t, mask);
    HOST_FIELD(t, note);
    HOST_FIELD(t, _running);
}
}  // namespace coretest

namespace {

TEST(Reflection, TypesFieldsAndInheritance) {
    const TypeInfo* rec = TypeRegistry::Find("Recorder");
    ASSERT_NE(rec, nullptr);
    // Comparing addresses is enough, because the registry and StaticType() give the same TypeInfo
    // object.
    EXPECT_EQ(rec, &Recorder::StaticType());
    const TypeInfo* early = TypeRegistry::Find("Early");
    ASSERT_NE(early, nullptr);
    // The priority is the second argument of HOST_REGISTER_COMPONENT.
    EXPECT_EQ(early->priority, -1000);
    EXPECT_TRUE(early->IsA(*rec));
    EXPECT_FALSE(rec->IsA(*early));
    EXPECT_NE(early->FindField("speed"), nullptr);  // inherited
    EXPECT_NE(early->FindOperation("Bump"), nullptr);
    // Recorder overrides OnFrame and Plain does not, which is what hasFrame tells apart.
    EXPECT_TRUE(rec->hasFrame);
    EXPECT_FALSE(TypeRegistry::Find("Plain")->hasFrame);
    EXPECT_EQ(TypeRegistry::Find("NoSuchType"), nullptr);

    const TypeInfo& w = coretest::WithEverything::StaticType();
    EXPECT_EQ(w.FindField("steps")->type->kind, FieldKind::List);
    EXPECT_EQ(w.FindField("steps")->type->element->kind, FieldKind::Record);
    // Walks from the list to its element record, to that record's third field, mood, and to its
    // enum, where 3 is Angry.
    EXPECT_EQ(w.FindField("steps")->type->element->record->fields[2].type->enumInfo->NameOf(3), std::string("Angry"));
    EXPECT_EQ(&w.FindField("target")->type->componentType(), &Recorder::StaticType());
    EXPECT_EQ(w.FindField("other")->type->kind, FieldKind::ObjectRef);
}

TEST(Reflection, FieldsReadAndWrittenByName) {
    Engine engine;
    SceneObject* o = SceneObject::Create("o");
    auto* w = o->AddComponent<coretest::WithEverything>();
    auto* r = o->AddComponent<Recorder>();
    const TypeInfo& t = w->Type();
    const FieldInfo* running = t.FindField("_running");
    ASSERT_NE(running, nullptr);
    // The FieldInfo belongs to the type and not to an instance, so the address has to be worked
    // out for w; the field's type then says how to read what lies there.
    EXPECT_TRUE(ValueToBool(ReadValue(*running->type, running->Address(w))));
    EXPECT_TRUE(WriteValue(*running->type, running->Address(w), Value(false)));
    EXPECT_FALSE(ValueToBool(ReadValue(*running->type, running->Address(w))));

    const FieldInfo* mood = t.FindField("mood");
    EXPECT_TRUE(WriteValue(*mood->type, mood->Address(w), Value(std::string("Calm"))));
    EXPECT_EQ(w->mood, coretest::Mood::Calm);
    // An enum is written by name here, and a name it does not have makes the write return false.
    EXPECT_FALSE(WriteValue(*mood->type, mood->Address(w), Value(std::string("Sleepy"))));

    const FieldInfo* target = t.FindField("target");
    EXPECT_TRUE(WriteValue(*target->type, target->Address(w), Value(static_cast<Object*>(r))));
    EXPECT_EQ(w->target.Get(), r);
    // A wrong component type is refused; a scene object stands for its first matching component.
    EXPECT_FALSE(WriteValue(*target->type, target->Address(w), Value(static_cast<Object*>(&o->transform()))));
    EXPECT_TRUE(WriteValue(*target->type, target->Address(w), Value(static_cast<Object*>(o))));
    EXPECT_EQ(w->target.Get(), r);
}

TEST(Reflection, FieldsReadByNameAsTheReaderAsks) {
    Engine engine;
    SceneObject* o = SceneObject::Create("o");
    SceneObject* elsewhere = SceneObject::Create("elsewhere");
    auto* w = o->AddComponent<coretest::WithEverything>();
    // The Recorder sits on another object than w, so a read that gives the target's object cannot
    // be mistaken for one that gives w's own.
    auto* r = elsewhere->AddComponent<Recorder>();
    r->counter = 4;
    r->label = "read";

    EXPECT_TRUE(w->ReadField<bool>("_running"));  // private to its class
    EXPECT_EQ(r->ReadField<int>("counter"), 4);
    EXPECT_EQ(r->ReadField<float>("speed"), 1.5f);
    EXPECT_EQ(r->ReadField<std::string>("label"), "read");
    // A missing field, or one of another kind, reads as nothing.
    EXPECT_EQ(r->ReadField<float>("counter"), 0.0f);
    EXPECT_EQ(r->ReadField<std::string>("speed"), "");
    EXPECT_FALSE(r->ReadField<bool>("noSuchField"));
    // An enum field holds no reference, so asking it for an object gives nullptr.
    EXPECT_EQ(w->ReadField<SceneObject*>("mood"), nullptr);

    // Empty references read as nullptr.
    EXPECT_EQ(w->ReadField<SceneObject*>("other"), nullptr);
    EXPECT_EQ(w->ReadField<Recorder*>("target"), nullptr);
    EXPECT_EQ(w->ReadField<std::shared_ptr<coretest::Note>>("note"), nullptr);
    w->other = elsewhere;
    w->target = r;
    w->note = std::make_shared<coretest::Note>();
    EXPECT_EQ(w->ReadField<SceneObject*>("other"), elsewhere);
    EXPECT_EQ(w->ReadField<SceneObject*>("target"), elsewhere);  // the named component's object
    EXPECT_EQ(w->ReadField<Recorder*>("target"), r);
    EXPECT_EQ(w->ReadField<Early*>("target"), nullptr);     // a Recorder that is no Early
    EXPECT_EQ(w->ReadField<Recorder*>("other"), nullptr);   // an object reference names no component
    // Shared pointers compare by address, so the read gives the very asset the field holds and not
    // a copy.
    EXPECT_EQ(w->ReadField<std::shared_ptr<coretest::Note>>("note"), w->note);
    EXPECT_EQ(w->ReadField<std::shared_ptr<coretest::Memo>>("note"), nullptr);
    EXPECT_EQ(w->ReadField<SceneObject*>("note"), nullptr);
}

TEST(Reflection, MessagesReachEveryComponentWithTheOperation) {
    Engine engine;
    SceneObject* o = SceneObject::Create("o");
    auto* a = o->AddComponent<Recorder>();
    auto* b = o->AddComponent<Early>();
    // The result counts the components that took the message. Early inherits AddAmount from
    // Recorder, so both do.
    EXPECT_EQ(o->SendMessage("AddAmount", Value(5)), 2);
    EXPECT_EQ(a->counter, 5);
    EXPECT_EQ(b->counter, 5);
    EXPECT_EQ(o->SendMessage("NobodyHasThis", Value(true)), 0);  // no receiver required
    // AddAmount takes an int, so 2.9 arrives as 2 and the counter goes from 5 to 7.
    EXPECT_EQ(o->SendMessage("AddAmount", Value(2.9f)), 2);  // converted to the argument's kind
    EXPECT_EQ(a->counter, 7);
}

TEST(Reflection, SceneEventRunsSceneCallsThenListeners) {
    Engine engine;
    SceneObject* o = SceneObject::Create("o");
    auto* r = o->AddComponent<Recorder>();
    SceneObject* toggled = SceneObject::Create("t");
    SceneEvent ev;
    // A call is a target, an operation name and an argument. The second one targets a scene object
    // instead of a component.
    ev.calls.push_back({Ref<Object>(r), "AddAmount", Value(3)});
    ev.calls.push_back({Ref<Object>(toggled), "SetActive", Value(false)});
    ev.calls.push_back({Ref<Object>(), "AddAmount", Value(1)});  // missing target: skipped
    int heard = 0;
    // The listener copies the counter at the moment it runs. Hearing 3 proves the scene calls came
    // first; run before them, it would hear 0.
    ev.AddListener([&] { heard = r->counter; });
    ev.Invoke();
    EXPECT_EQ(r->counter, 3);
    EXPECT_FALSE(toggled->activeSelf());
    EXPECT_EQ(heard, 3);
}

}  // namespace
