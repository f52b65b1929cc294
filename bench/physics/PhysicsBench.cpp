// Physics benchmarks.
//   (a) 200 dynamic spheres dropped onto 500 static boxes, stepped through the host's world and
//       through a bare Bullet world built with the same bodies and settings; prints the ratio of
//       the two and the allocations per step once everything rests.
//   (b) A whole-frame scenario through the real frame loop: a 100 x 1 x 100 ground, 200 spheres
//       dropped from a 20 x 10 grid and 1,000 per-frame movers, 1,000 frames of 1/60 s with
//       physics steps of 0.02 s; printed once at the end, and as BM_ScenarioPhysics (one
//       iteration a frame) for --benchmark_repetitions. --trajectory=PATH writes its poses
//       instead, to compare two builds (scenario_stats.py sums them up); --nudge=N starts it
//       from slightly moved balls.
#include <benchmark/benchmark.h>

#include "bench/Mover.h"
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "host/core/Engine.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"
#include "host/physics/SphereBoxContact.h"

// ---- allocation counting: the global operator new and Bullet's own allocator ------------------

static std::atomic<long> g_allocations{0};

// The replaced operators pair malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void* CountedAlloc(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
static void CountedFree(void* p) { std::free(p); }

namespace physicsbench {

constexpr int kBodies = 200;
constexpr int kStatics = 500;
constexpr float kStep = 0.02f;

host::Vector3 StaticAt(int i) { return {(i % 25) * 2.0f - 25.0f, 0.0f, (i / 25) * 2.0f - 20.0f}; }
host::Vector3 BodyAt(int i) { return {(i % 20) * 2.0f - 20.0f, 3.0f + (i % 3) * 1.5f, (i / 20) * 3.0f - 15.0f}; }
const host::Vector3 kTile{2.0f, 1.0f, 2.0f};

// The host's world with the scene of (a).
struct Ours {
    host::Engine engine;
    host::PhysicsWorld* world;
    Ours() {
        for (int i = 0; i < kStatics; ++i) {
            host::SceneObject* o = host::SceneObject::Create("tile");
            o->transform().SetPosition(StaticAt(i));
            o->AddComponent<host::BoxCollider>()->SetSize(kTile);
        }
        for (int i = 0; i < kBodies; ++i) {
            host::SceneObject* o = host::SceneObject::Create("ball");
            o->transform().SetPosition(BodyAt(i));
            o->AddComponent<host::SphereCollider>()->SetRadius(0.5f);
            o->AddComponent<host::RigidBody>();
        }
        world = &engine.Service<host::PhysicsWorld>();
    }
    void Step() { world->StepPhysics(kStep); }
    int Awake() const {
        int n = 0;
        for (host::RigidBody* b : engine.FindAll<host::RigidBody>()) n += b->IsSleeping() ? 0 : 1;
        return n;
    }
};

// The same bodies straight on Bullet, with the settings the host gives them (friction 0.6, the
// default angular drag of 0.05 per second, static colliders at rest and bounds refreshed only for
// moving objects, the host's sphere-box contacts), so that both simulate the same thing.
struct Bare {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    Bare() {
        host::physics3d::UseSphereBoxContacts(dispatcher);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        const double perStep = 1.0 / (1.0 + kStep * 0.05);
        const btScalar angularDamping = static_cast<btScalar>(1.0 - std::pow(perStep, 1.0 / kStep));
        for (int i = 0; i < kStatics; ++i) {
            auto box = std::make_unique<btBoxShape>(btVector3(kTile.x, kTile.y, kTile.z) * 0.5f);
            box->setMargin(0.04f);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(box.get());
            host::Vector3 p = StaticAt(i);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            o->setActivationState(ISLAND_SLEEPING);
            o->setFriction(0.6f);
            world.addCollisionObject(o.get());
            shapes.push_back(std::move(box));
            statics.push_back(std::move(o));
        }
        for (int i = 0; i < kBodies; ++i) {
            auto sphere = std::make_unique<btSphereShape>(0.5f);
            btVector3 inertia;
            sphere->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, sphere.get(), inertia);
            auto b = std::make_unique<btRigidBody>(info);
            host::Vector3 p = BodyAt(i);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            b->setFriction(0.6f);
            b->setDamping(0, angularDamping);
            world.addRigidBody(b.get());
            shapes.push_back(std::move(sphere));
            bodies.push_back(std::move(b));
        }
    }
    ~Bare() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }
    void Step() { world.stepSimulation(kStep, 0, kStep); }
    int Awake() const {
        int n = 0;
        for (const auto& b : bodies) n += b->isActive() ? 1 : 0;
        return n;
    }
};

// Microseconds for `steps` steps from the drop.
template <typename World>
double TimeSequence(int steps) {
    World w;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) w.Step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace physicsbench

using namespace physicsbench;

// Every body at rest: dropped, then stepped until the last one has gone to sleep. What is left
// per step is the cost of a resting world (the pairs touching still get their stay calls).
template <typename World>
void SettleAll(World& w) {
    for (int i = 0; i < 3000 && w.Awake() > 0; ++i) w.Step();
}

// Steady cost of one step once the drop has settled (bodies asleep).
static void BM_StepOurs(benchmark::State& state) {
    Ours w;
    SettleAll(w);
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_StepOurs)->Unit(benchmark::kMicrosecond);

static void BM_StepBare(benchmark::State& state) {
    Bare w;
    SettleAll(w);
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_StepBare)->Unit(benchmark::kMicrosecond);

// The first 250 steps (5 s): the fall, the landing and the settling.
static void BM_DropOurs(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TimeSequence<Ours>(250));
}
BENCHMARK(BM_DropOurs)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_DropBare(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TimeSequence<Bare>(250));
}
BENCHMARK(BM_DropBare)->Unit(benchmark::kMillisecond)->Iterations(5);

static void OverheadRatio() {
    const int steps = 250;
    double ours = 1e300, bare = 1e300;
    for (int round = 0; round < 7; ++round) {
        ours = std::min(ours, TimeSequence<Ours>(steps));
        bare = std::min(bare, TimeSequence<Bare>(steps));
    }
    std::printf("physics step: ours %.1f us, bare %.1f us (mean over %d steps from the drop)\n", ours / steps,
                bare / steps, steps);
    std::printf("physics overhead ratio: %.3f\n", ours / bare);

    // Steady state: long after the last body went to sleep.
    Ours w;
    for (int i = 0; i < 1500; ++i) w.Step();
    const int measured = 200;
    long before = g_allocations.load();
    for (int i = 0; i < measured; ++i) w.Step();
    long after = g_allocations.load();
    std::printf("physics allocations per step (steady state): %.2f\n",
                static_cast<double>(after - before) / measured);
    Bare bw;
    for (int i = 0; i < 1500; ++i) bw.Step();
    before = g_allocations.load();
    for (int i = 0; i < measured; ++i) bw.Step();
    std::printf("bare allocations per step (steady state): %.2f\n",
                static_cast<double>(g_allocations.load() - before) / measured);

}

template <typename World>
double TimeRest(World& w, int steps) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) w.Step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

static void RestRatio() {
    Ours ours;
    Bare bare;
    SettleAll(ours);
    SettleAll(bare);
    const int steps = 500;
    double tOurs = 1e300, tBare = 1e300;
    for (int round = 0; round < 9; ++round) {
        tOurs = std::min(tOurs, TimeRest(ours, steps));
        tBare = std::min(tBare, TimeRest(bare, steps));
    }
    std::printf("physics rest step: ours %.2f us, bare %.2f us (%d and %d bodies awake)\n", tOurs / steps,
                tBare / steps, ours.Awake(), bare.Awake());
    std::printf("physics rest ratio: %.3f\n", tOurs / tBare);
}

// --nudge=N (N > 0) moves each ball of the scenario's start by up to a millimetre in x and z, by a
// pattern that N picks. The balls start as a flat wall of touching columns, which stands or falls
// in its own plane until something tips it out; a nudge tips it as a real wall would be tipped,
// so that several nudges show what the scenario's balls do whatever the rounding of a build.
static unsigned g_nudge = 0;

static float Nudge(unsigned ball, unsigned axis) {
    if (g_nudge == 0) return 0.0f;
    unsigned h = (ball * 2654435761u) ^ (axis * 40503u) ^ (g_nudge * 2246822519u);
    h ^= h >> 15;
    h *= 2654435761u;
    h ^= h >> 13;
    return (static_cast<float>(h % 2001u) - 1000.0f) * 1.0e-6f;
}

// The whole-frame scenario of (b): the scene, then its first frame.
struct Scenario {
    host::Engine engine;
    Scenario() {
        host::SceneObject* ground = host::SceneObject::Create("ground");
        ground->AddComponent<host::BoxCollider>()->SetSize({100, 1, 100});
        for (int i = 0; i < 200; ++i) {
            host::SceneObject* o = host::SceneObject::Create("ball");
            const unsigned n = static_cast<unsigned>(i);
            o->transform().SetPosition({static_cast<float>(i % 20 - 10) + Nudge(n, 0), 2.0f + static_cast<float>(i / 20),
                                        Nudge(n, 2)});
            o->AddComponent<host::SphereCollider>()->SetRadius(0.5f);
            o->AddComponent<host::RigidBody>()->SetMass(1);
        }
        for (int i = 0; i < 1000; ++i) host::SceneObject::Create("mover")->AddComponent<bench::Mover>();
        host::Time::SetPhysicsStep(0.02f);
        engine.Tick(1.0f / 60);
    }
};
constexpr int kScenarioFrames = 1000;

// One iteration is one frame; each repetition plays the scenario's 1,000 frames from the start.
static void BM_ScenarioPhysics(benchmark::State& state) {
    Scenario s;
    for (auto _ : state) s.engine.RunFrames(1, 1.0f / 60);
}
BENCHMARK(BM_ScenarioPhysics)->Unit(benchmark::kMicrosecond)->Iterations(kScenarioFrames);

static void ScenarioPhysics() {
    Scenario s;
    auto start = std::chrono::steady_clock::now();
    s.engine.RunFrames(kScenarioFrames, 1.0f / 60);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("scenario physics: %.1f us/frame\n", us / kScenarioFrames);
}

// Writes the scenario's poses to `path`: for each of its frames, each ball's position and rotation
// (x y z, then x y z w) as 32-bit floats in the machine's byte order, balls in creation order.
// Two builds whose files are the same byte for byte moved every ball in the same way.
static int WriteTrajectory(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    Scenario s;
    std::vector<host::RigidBody*> balls = s.engine.FindAll<host::RigidBody>();
    std::vector<float> frame;
    for (int i = 0; i < kScenarioFrames; ++i) {
        s.engine.RunFrames(1, 1.0f / 60);
        frame.clear();
        for (host::RigidBody* b : balls) {
            host::Vector3 p = b->transform().position();
            host::Quaternion q = b->transform().rotation();
            frame.insert(frame.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        std::fwrite(frame.data(), sizeof(float), frame.size(), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--nudge=", 8) == 0) {
            g_nudge = static_cast<unsigned>(std::strtoul(argv[i] + 8, nullptr, 10));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // --trajectory=PATH: write the scenario's poses and do nothing else.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--trajectory=", 13) == 0) return WriteTrajectory(argv[i] + 13);
    btAlignedAllocSetCustom(&CountedAlloc, &CountedFree);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OverheadRatio();
    RestRatio();
    ScenarioPhysics();
    return 0;
}
