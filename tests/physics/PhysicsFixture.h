// Small scenes for the physics tests: an engine stepping 0.02 s per frame, shape builders and a
// component that records every contact and trigger call it hears.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/physics/Physics2D.h"
#include "host/physics/RigidBody2D.h"
#include "host/physics/Physics.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"

namespace physicstest {

// What a receiver saw in its last contact start.
struct SeenContact {
    host::Collider* self = nullptr;
    host::Collider* other = nullptr;
    host::RigidBody* body = nullptr;
    std::string object;  // the other side's object
    size_t points = 0;
    host::Vector3 normal;
};

// Records "receiver:event:other" for every physics call.
class EventLog : public host::Component {
    HOST_COMPONENT(EventLog, host::Component)
    void OnContactStart(const host::Contact& c) override {
        Add("contact-start", c.collider->object().name());
        Seen()[object().name()] = {c.thisCollider, c.collider, c.body, c.object().name(), c.points.size(),
                                   c.points.empty() ? host::Vector3{} : c.points[0].normal};
    }
    void OnContactStay(const host::Contact& c) override { Add("contact-stay", c.collider->object().name()); }
    void OnContactEnd(const host::Contact& c) override { Add("contact-end", c.collider->object().name()); }
    void OnTriggerEnter(host::Collider& o) override { Add("enter", o.object().name()); }
    void OnTriggerStay(host::Collider& o) override { Add("stay", o.object().name()); }
    void OnTriggerExit(host::Collider& o) override { Add("exit", o.object().name()); }
    void OnContactStart2D(const host::Contact2D& c) override;
    void OnContactEnd2D(const host::Contact2D& c) override;
    void OnTriggerEnter2D(host::Collider2D& o) override { Add("enter2d", o.object().name()); }
    void OnTriggerStay2D(host::Collider2D& o) override { Add("stay2d", o.object().name()); }
    void OnTriggerExit2D(host::Collider2D& o) override { Add("exit2d", o.object().name()); }
    void Add(const char* what, const std::string& other) { Lines().push_back(object().name() + ":" + what + ":" + other); }

    static std::vector<std::string>& Lines();
    static std::map<std::string, SeenContact>& Seen();
    // The lines without stays (which repeat every step).
    static std::vector<std::string> Changes();
    static int Count(const std::string& line);
};

// A fresh engine per test with the default layer matrix and 0.02 s frames (one step each).
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        host::Layers::Reset();
        EventLog::Lines().clear();
        EventLog::Seen().clear();
    }
    ~PhysicsTest() override { host::Layers::Reset(); }

    void Step(int frames = 1) { engine.RunFrames(frames, 0.02f); }
    host::PhysicsWorld& world() { return engine.Service<host::PhysicsWorld>(); }

    host::SceneObject* Object(const std::string& name, host::Vector3 at, bool log = false) {
        host::SceneObject* o = host::SceneObject::Create(name);
        o->transform().SetPosition(at);
        if (log) o->AddComponent<EventLog>();
        return o;
    }
    host::BoxCollider* Box(const std::string& name, host::Vector3 at, host::Vector3 size, bool log = false) {
        auto* c = Object(name, at, log)->AddComponent<host::BoxCollider>();
        c->SetSize(size);
        return c;
    }
    host::SphereCollider* Sphere(const std::string& name, host::Vector3 at, float radius, bool log = false) {
        auto* c = Object(name, at, log)->AddComponent<host::SphereCollider>();
        c->SetRadius(radius);
        return c;
    }
    // A dynamic sphere body.
    host::RigidBody* Ball(const std::string& name, host::Vector3 at, bool gravity = true, bool log = false) {
        host::SphereCollider* s = Sphere(name, at, 0.5f, log);
        auto* b = s->object().AddComponent<host::RigidBody>();
        b->SetUseGravity(gravity);
        return b;
    }

    host::Engine engine;
};

}  // namespace physicstest
