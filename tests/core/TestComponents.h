// Small components that record what the engine calls, for the core tests.
#pragma once

#include <string>
#include <vector>

#include "host/core/Engine.h"

namespace coretest {

// Every recorded call as "name:hook".
std::vector<std::string>& Calls();

class Recorder : public host::Component {
    HOST_COMPONENT(Recorder, host::Component)
    void OnCreate() override { Add("create"); }
    void OnEnable() override { Add("enable"); }
    void OnDisable() override { Add("disable"); }
    void OnBeforeFirstFrame() override { Add("start"); }
    void OnFrame() override { Add("frame"); }
    void OnLateFrame() override { Add("late"); }
    void OnPhysicsStep() override { Add("physics"); }
    void OnDestroy() override { Add("destroy"); }
    void Add(const char* hook) { Calls().push_back(object().name() + ":" + hook); }

    int counter = 0;
    float speed = 1.5f;
    std::string label = "x";
    void Bump() { ++counter; }
    void AddAmount(int n) { counter += n; }
};

class Early : public Recorder {
    HOST_COMPONENT(Early, Recorder)
};
class Late : public Recorder {
    HOST_COMPONENT(Late, Recorder)
};

// Has no per-frame hooks: never enters the call lists.
class Plain : public host::Component {
    HOST_COMPONENT(Plain, host::Component)
};

}  // namespace coretest
