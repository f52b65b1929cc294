/*
 * Registers the text's fields; the class adds no other behaviour here.
 */
#include "host/ui/UiText.h"

namespace host {

HOST_REGISTER_COMPONENT(UiText, 0) {
    HOST_FIELD(t, text);
    HOST_FIELD(t, fontSize);
    HOST_FIELD(t, alignment);
    HOST_FIELD(t, lineSpacing);
    HOST_FIELD(t, fitToRect);
    HOST_FIELD(t, font);
}

}  // namespace host
