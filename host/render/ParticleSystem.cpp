/*
 * Simulates and draws a pool of short-lived camera-facing squares. Play reaches PlaySelf, which
 * resets the cycle, seeds the generator and fires the first burst; from then on OnFrame ages,
 * moves and drops particles before it emits new ones through Emit and Spawn. Gather and
 * EmitTriangles only read that state, turning each living particle into one quad. Two flags steer
 * it: emitting_ says new particles still come, playing_ that OnFrame has work to do, so a stopped
 * system keeps playing until its last particle dies.
 */
#include "host/render/ParticleSystem.h"

#include "host/core/Engine.h"
#include "host/core/Random.h"

namespace host {

// Built on the first call and shared from then on. Colour is white in every texel and only alpha
// varies, so smooth sampling brings no dark fringe and the vertex colour tints it cleanly.
const std::shared_ptr<Texture>& SoftDotTexture() {
    static const std::shared_ptr<Texture> tex = [] {
        const int size = 64;
        auto t = Texture::Make(size, size, Color::Clear());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float dx = (static_cast<float>(x) + 0.5f) / size * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                // Alpha falls with the square of the distance from the rim: halfway out d is 0.5,
                // so a * a is 0.25 and the byte is 64. Corners have d above 1 and clamp to 0.
                float a = Clamp01(1.0f - d);
                size_t i = (static_cast<size_t>(y) * size + static_cast<size_t>(x)) * 4;
                t->rgba[i] = t->rgba[i + 1] = t->rgba[i + 2] = 255;
                t->rgba[i + 3] = static_cast<uint8_t>(a * a * 255.0f + 0.5f);
            }
        t->SetName("SoftDot");
        return t;
    }();
    return tex;
}

HOST_REGISTER_COMPONENT(ParticleSystem, 0) {
    HOST_FIELD(t, playOnCreate);
    HOST_FIELD(t, loop);
    HOST_FIELD(t, duration);
    HOST_FIELD(t, startLifetime);
    HOST_FIELD(t, startSpeed);
    HOST_FIELD(t, startSize);
    HOST_FIELD(t, startColor);
    HOST_FIELD(t, fadeOut);
    HOST_FIELD(t, gravity);
    HOST_FIELD(t, emissionRate);
    HOST_FIELD(t, burstCount);
    HOST_FIELD(t, maxParticles);
    HOST_FIELD(t, spreadAngle);
    HOST_FIELD(t, shapeRadius);
    HOST_FIELD(t, worldSpace);
    HOST_FIELD(t, sprite);
    t.Field("_playing", &ParticleSystem::playing_);
    // Operations are bound to the wrappers without parameters, as Play, Stop and Clear themselves
    // take arguments.
    t.Operation("Play", &ParticleSystem::PlayAll);
    t.Operation("Stop", &ParticleSystem::StopAll);
    t.Operation("StopAndClear", &ParticleSystem::StopAndClearAll);
    t.Operation("Clear", &ParticleSystem::ClearAll);
}

// One material serves every system that falls back to it, so a change made to it shows in all of
// them.
const std::shared_ptr<Material>& ParticleSystem::DefaultMaterial() const {
    static const std::shared_ptr<Material> m = Material::Create(Shader::kParticleGlow);
    return m;
}

void ParticleSystem::OnEnable() {
    // autoPlayed_ is not reset here, so the automatic start happens once; after being disabled and
    // enabled again the system waits for a call to Play.
    if (playOnCreate && !autoPlayed_) {
        autoPlayed_ = true;
        PlaySelf();
    }
}

void ParticleSystem::OnDisable() { StopSelf(true); }

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    // Calls PlaySelf rather than Play, so that each system found is started directly instead of
    // searching its own children again.
    for (ParticleSystem* p : object().GetComponentsInChildren<ParticleSystem>(false)) p->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    if (!withChildren) {
        StopSelf(clear);
        return;
    }
    for (ParticleSystem* p : object().GetComponentsInChildren<ParticleSystem>(true)) p->StopSelf(clear);
}

void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren) {
        particles_.clear();
        return;
    }
    for (ParticleSystem* p : object().GetComponentsInChildren<ParticleSystem>(true)) p->particles_.clear();
}

void ParticleSystem::PlaySelf() {
    // A system still emitting keeps its cycle. One that was stopped but has living particles
    // passes this test: its timers and generator start afresh and the old particles stay.
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    emitDebt_ = 0;
    // A generator of its own, seeded from the game's random source, so that drawing effects do
    // not shift the draws of game code frame by frame.
    uint64_t seed = Random::NextBits();
    // Setting a bit in each word keeps the state from being all zero, from which xorshift would
    // only yield zeros. The burst below draws from this state, so seeding has to come first.
    rng_[0] = seed | 1;
    rng_[1] = (seed ^ 0x9E3779B97F4A7C15ull) | 2;
    particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::StopSelf(bool clear) {
    // Without `clear`, playing_ stays true so that OnFrame can see the remaining particles out.
    emitting_ = false;
    if (clear) {
        particles_.clear();
        playing_ = false;
    }
}

float ParticleSystem::Next01() {
    // xorshift128+
    uint64_t s1 = rng_[0];
    const uint64_t s0 = rng_[1];
    rng_[0] = s0;
    s1 ^= s1 << 23;
    rng_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    // The top 24 bits divided by 2^24 fit a float exactly, so the result lies in [0, 1) and 1
    // itself cannot come out.
    return static_cast<float>((rng_[1] + s0) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    const Transform& t = transform();
    // A direction inside the cone around the object's up axis.
    float cosMax = std::cos(Clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad);
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cap. With
    // spreadAngle 90 cosMax is 0, and a draw of 0.5 gives cz 0.5 and sz about 0.87.
    float cz = 1.0f - Next01() * (1.0f - cosMax);
    float sz = std::sqrt(std::fmax(0.0f, 1.0f - cz * cz));
    float phi = Next01() * 2.0f * kPi;
    Vector3 local{sz * std::cos(phi), cz, sz * std::sin(phi)};
    Vector3 offset{};
    if (shapeRadius > 0) {
        Vector3 r{Next01() * 2 - 1, Next01() * 2 - 1, Next01() * 2 - 1};
        offset = r * shapeRadius;
    }
    Particle p;
    if (worldSpace) {
        // World particles take the object's pose once, here; local ones stay in its space and are
        // placed by the model matrix in EmitTriangles.
        p.position = t.position() + t.rotation() * offset;
        p.velocity = t.rotation() * local * startSpeed;
    } else {
        p.position = offset;
        p.velocity = local * startSpeed;
    }
    p.age = 0;
    // The floor keeps the lifetime above zero, since EmitTriangles divides by it.
    p.lifetime = std::fmax(0.01f, startLifetime);
    p.size = startSize;
    particles_.push_back(p);
}

void ParticleSystem::OnFrame() {
    if (!playing_) return;
    const float dt = Time::FrameTime();
    if (dt <= 0) return;
    // Age and move, dropping the dead without disturbing the order of the living.
    const Vector3 g = Vector3{0, -9.81f, 0} * gravity;
    // `keep` never passes `i`, so survivors are packed forwards in place without overwriting a
    // particle not yet read.
    size_t keep = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        particles_[keep++] = p;
    }
    particles_.resize(keep);

    if (emitting_) {
        time_ += dt;
        // Carries the fraction of a particle between frames: at a rate of 10 and 0.025 s a frame
        // it grows by 0.25, so every fourth frame emits one. Particles refused at maxParticles are
        // not owed later.
        emitDebt_ += emissionRate * dt;
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
        if (time_ >= duration) {
            if (loop) {
                // Subtracting keeps the overshoot, so a cycle of 5 s that ends at 5.02 starts the
                // next at 0.02.
                time_ -= duration;
                if (burstCount > 0) Emit(burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

bool ParticleSystem::Gather(const RenderView& view, DrawItem& item) const {
    if (particles_.empty()) return false;
    FillItem(view, item, transform().position());
    item.texture = sprite && sprite->texture ? sprite->texture.get() : SoftDotTexture().get();
    if (sprite && sprite->texture)
        item.mayAtlas = sprite->rectX >= 0 && sprite->rectY >= 0 &&
                        sprite->rectX + sprite->rectWidth <= static_cast<float>(sprite->texture->width) &&
                        sprite->rectY + sprite->rectHeight <= static_cast<float>(sprite->texture->height);
    return true;
}

void ParticleSystem::EmitTriangles(const RenderView& view, DrawBatch& batch) const {
    const Material& m = drawMaterial();
    const Color tint = startColor * m.color();
    const Matrix4x4& model = transform().localToWorld();
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (sprite && sprite->texture && sprite->texture->width > 0 && sprite->texture->height > 0) {
        float tw = static_cast<float>(sprite->texture->width), th = static_cast<float>(sprite->texture->height);
        // Rows count from the top, so v0 is the upper edge and the bottom corners below take v1. A
        // rectangle at x 64, 32 wide, in a 256 texel sheet gives u from 0.25 to 0.375.
        u0 = sprite->rectX / tw;
        u1 = (sprite->rectX + sprite->rectWidth) / tw;
        v0 = sprite->rectY / th;
        v1 = (sprite->rectY + sprite->rectHeight) / th;
    }
    for (const Particle& p : particles_) {
        Vector3 centre = worldSpace ? p.position : model.MultiplyPoint3x4(p.position);
        Color c = tint;
        if (fadeOut) c.a *= 1.0f - p.age / p.lifetime;
        Vector3 r = view.right * (p.size * 0.5f), u = view.up * (p.size * 0.5f);
        float x[4], y[4];
        const Vector3 corners[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) ok = view.Project(view.viewProjection, corners[i], x[i], y[i]);
        // All four corners are projected before any vertex is added, so a skipped particle leaves
        // nothing behind in the batch.
        if (!ok) continue;
        int a = batch.Add(x[0], y[0], c, u0, v1);
        int b = batch.Add(x[1], y[1], c, u1, v1);
        int d = batch.Add(x[2], y[2], c, u1, v0);
        int e = batch.Add(x[3], y[3], c, u0, v0);
        batch.Quad(a, b, d, e);
    }
}

}  // namespace host
