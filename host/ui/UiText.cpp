#include "host/ui/UiText.h"

namespace host {

HOST_REGISTER_COMPONENT(UiText, 0) {
    t.Field("text", &UiText::text);
    t.Field("fontSize", &UiText::fontSize);
    t.Field("alignment", &UiText::alignment);
    t.Field("lineSpacing", &UiText::lineSpacing);
    t.Field("fitToRect", &UiText::fitToRect);
    t.Field("font", &UiText::font);
}

}  // namespace host
