/*
 * Holds the call list the recording components share, and registers them with the priorities,
 * fields and operations that the tests look up.
 */
#include "tests/core/TestComponents.h"

namespace coretest {

std::vector<std::string>& Calls() {
    // Built on first use and kept until the program ends, so entries pile up across tests until
    // someone clears them.
    static std::vector<std::string> calls;
    return calls;
}

HOST_REGISTER_COMPONENT(Recorder, 0) {
    HOST_FIELD(t, counter);
    HOST_FIELD(t, speed);
    HOST_FIELD(t, label);
    t.Operation("Bump", &Recorder::Bump);
    t.Operation("AddAmount", &Recorder::AddAmount);
}
HOST_REGISTER_COMPONENT(Early, -1000) {}
HOST_REGISTER_COMPONENT(Late, 1000) {}
HOST_REGISTER_COMPONENT(Plain, 0) {}

}  // namespace coretest
