#include "host/ui/RectMask.h"

namespace host {

HOST_REGISTER_COMPONENT(RectMask, 0) {}

}  // namespace host
