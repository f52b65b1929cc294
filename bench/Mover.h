// The per-frame mover of the whole-frame benchmark scenarios: adds the frame time to its own
// accumulator and sets its object's local x to the sine of it. Include it in exactly one source
// file of a benchmark program (it registers the component type).
#pragma once

#include <cmath>

#include "host/core/Engine.h"

namespace bench {

class Mover : public host::Component {
    HOST_COMPONENT(Mover, host::Component)
    void OnFrame() override {
        acc += host::Time::FrameTime();
        host::Transform& t = transform();
        host::Vector3 p = t.localPosition();
        p.x = std::sin(acc);
        t.SetLocalPosition(p);
    }
    float acc = 0.0f;
};
HOST_REGISTER_COMPONENT(Mover, 0) {}

}  // namespace bench
