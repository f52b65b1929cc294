/*
 * Registers one record and two component types by field and operation name, which is how the JSON
 * that the fuzz targets read and write back reaches their members.
 */
#include "fuzz/FuzzTypes.h"

HOST_DEFINE_RECORD(fuzztypes::Item, "Item") {
    HOST_FIELD(r, seconds);
    HOST_FIELD(r, text);
    HOST_FIELD(r, shade);
    HOST_FIELD(r, counts);
    HOST_FIELD(r, who);
}

namespace fuzztypes {

HOST_REGISTER_COMPONENT(Hit, 0) {
    HOST_FIELD(t, hits);
    // An event entry in JSON picks its operation by these names: the scene target's template has
    // onEvent call "By" on a Hit with argument 2.
    t.Operation("Once", &Hit::Once);
    t.Operation("By", &Hit::By);
    t.Operation("Named", &Hit::Named);
    t.Operation("Place", &Hit::Place);
}

HOST_REGISTER_COMPONENT(AllKinds, 0) {
    HOST_FIELD(t, flag);
    HOST_FIELD(t, count);
    HOST_FIELD(t, speed);
    HOST_FIELD(t, label);
    HOST_FIELD(t, shade);
    HOST_FIELD(t, v2);
    HOST_FIELD(t, v3);
    HOST_FIELD(t, v4);
    HOST_FIELD(t, rot);
    HOST_FIELD(t, tint);
    HOST_FIELD(t, mask);
    HOST_FIELD(t, key);
    HOST_FIELD(t, other);
    HOST_FIELD(t, hit);
    HOST_FIELD(t, place);
    HOST_FIELD(t, spawn);
    HOST_FIELD(t, numbers);
    HOST_FIELD(t, others);
    HOST_FIELD(t, nested);
    HOST_FIELD(t, item);
    HOST_FIELD(t, onEvent);
    HOST_FIELD(t, ease);
}

}  // namespace fuzztypes
