/*
 * Ties the members of the fuzz component and record types to text names, through which they can be
 * reached. Item is described as a record, which AllKinds then holds both singly and in nested
 * lists. Hit registers operations beside its one field, and a member added to a type needs its own
 * line here too.
 */
#include "fuzz/FuzzTypes.h"

HOST_DEFINE_RECORD(fuzztypes::Item, "Item") {
    r.Field("seconds", &fuzztypes::Item::seconds);
    r.Field("text", &fuzztypes::Item::text);
    r.Field("shade", &fuzztypes::Item::shade);
    r.Field("counts", &fuzztypes::Item::counts);
    r.Field("who", &fuzztypes::Item::who);
}

namespace fuzztypes {

HOST_REGISTER_COMPONENT(Hit, 0) {
    t.Field("hits", &Hit::hits);
    // The four operations differ in what they take: nothing, an int, a string or a Vector3.
    t.Operation("Once", &Hit::Once);
    t.Operation("By", &Hit::By);
    t.Operation("Named", &Hit::Named);
    t.Operation("Place", &Hit::Place);
}

HOST_REGISTER_COMPONENT(AllKinds, 0) {
    t.Field("flag", &AllKinds::flag);
    t.Field("count", &AllKinds::count);
    t.Field("speed", &AllKinds::speed);
    t.Field("label", &AllKinds::label);
    t.Field("shade", &AllKinds::shade);
    t.Field("v2", &AllKinds::v2);
    t.Field("v3", &AllKinds::v3);
    t.Field("v4", &AllKinds::v4);
    t.Field("rot", &AllKinds::rot);
    t.Field("tint", &AllKinds::tint);
    t.Field("mask", &AllKinds::mask);
    t.Field("key", &AllKinds::key);
    t.Field("other", &AllKinds::other);
    t.Field("hit", &AllKinds::hit);
    t.Field("place", &AllKinds::place);
    t.Field("spawn", &AllKinds::spawn);
    t.Field("numbers", &AllKinds::numbers);
    t.Field("others", &AllKinds::others);
    t.Field("nested", &AllKinds::nested);
    t.Field("item", &AllKinds::item);
    t.Field("onEvent", &AllKinds::onEvent);
    t.Field("ease", &AllKinds::ease);
}

}  // namespace fuzztypes
