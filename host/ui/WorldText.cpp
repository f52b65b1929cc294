/*
 * Registers the fields of a world text, which holds data and has no per-frame code here.
 */
#include "host/ui/WorldText.h"

namespace host {

HOST_REGISTER_COMPONENT(WorldText, 0) {
    HOST_FIELD(t, text);
    HOST_FIELD(t, color);
    HOST_FIELD(t, characterSize);
    HOST_FIELD(t, fontSize);
    HOST_FIELD(t, lineSpacing);
    HOST_FIELD(t, anchor);
    HOST_FIELD(t, alignment);
    HOST_FIELD(t, font);
}

}  // namespace host
