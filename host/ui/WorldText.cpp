/*
 * Registers the world text component for reflection, giving each of its data members a field name
 * spelled the same as the member.
 */
#include "host/ui/WorldText.h"

namespace host {

HOST_REGISTER_COMPONENT(WorldText, 0) {
    t.Field("text", &WorldText::text);
    t.Field("color", &WorldText::color);
    t.Field("characterSize", &WorldText::characterSize);
    t.Field("fontSize", &WorldText::fontSize);
    t.Field("lineSpacing", &WorldText::lineSpacing);
    t.Field("anchor", &WorldText::anchor);
    t.Field("alignment", &WorldText::alignment);
    t.Field("font", &WorldText::font);
}

}  // namespace host
