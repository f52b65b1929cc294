/*
 * Registers the shared test components by name and holds the one call log they all write to.
 */
#include "tests/core/TestComponents.h"

namespace coretest {

std::vector<std::string>& Calls() {
    // Lives as long as the process, so entries outlast a test; clear it before checking calls.
    static std::vector<std::string> calls;
    return calls;
}

HOST_REGISTER_COMPONENT(Recorder, 0) {
    t.Field("counter", &Recorder::counter);
    t.Field("speed", &Recorder::speed);
    t.Field("label", &Recorder::label);
    t.Operation("Bump", &Recorder::Bump);
    t.Operation("AddAmount", &Recorder::AddAmount);
}
// The empty body adds nothing to what Early inherits from Recorder.
HOST_REGISTER_COMPONENT(Early, -1000) {}
HOST_REGISTER_COMPONENT(Late, 1000) {}
HOST_REGISTER_COMPONENT(Plain, 0) {}

}  // namespace coretest
