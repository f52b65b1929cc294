// Simple sprite particles: emitted at a rate (and an optional burst at the start) from the
// object's position inside a cone around its up axis, moving at a start speed under an optional
// share of gravity, fading out over their lifetime, drawn as camera-facing squares. Runs on game
// time. Random draws come from a generator seeded from host::Random when playing starts, so a
// run with the same seed repeats.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/render/Renderer.h"
#include "host/render/Sprite.h"

namespace host {

class ParticleSystem : public Renderer {
    HOST_COMPONENT(ParticleSystem, Renderer)

    bool playOnCreate = true;
    bool loop = true;
    float duration = 5.0f;        // seconds of emission per cycle
    float startLifetime = 2.0f;
    float startSpeed = 2.0f;
    float startSize = 0.2f;       // world units across
    Color startColor = Color::White();
    bool fadeOut = true;          // alpha falls to 0 over the lifetime
    float gravity = 0.0f;         // share of the world's gravity (9.81 down)
    float emissionRate = 10.0f;   // particles per second
    int burstCount = 0;           // emitted at once when a cycle starts
    int maxParticles = 200;
    float spreadAngle = 25.0f;    // half-angle of the emission cone, degrees
    float shapeRadius = 0.0f;     // particles start anywhere in this sphere
    bool worldSpace = true;       // else particles move with the object
    std::shared_ptr<Sprite> sprite;

    // Starts (or keeps) playing this system and, with `withChildren`, those below it.
    void Play(bool withChildren = true);
    // Stops emitting; with `clear` the living particles vanish too.
    void Stop(bool withChildren = true, bool clear = false);
    // Removes the living particles without changing the playing state.
    void Clear(bool withChildren = true);
    // Emits `count` particles at once (up to the maximum).
    void Emit(int count);
    // Invocable by name: the same with children included.
    void PlayAll() { Play(true); }
    void StopAll() { Stop(true, false); }
    void StopAndClearAll() { Stop(true, true); }
    void ClearAll() { Clear(true); }
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    bool Gather(const RenderView& view, DrawItem& item) const override;
    void EmitTriangles(const RenderView& view, DrawBatch& batch) const override;

protected:
    const std::shared_ptr<Material>& DefaultMaterial() const override;

private:
    void PlaySelf();
    void StopSelf(bool clear);
    void Spawn();
    float Next01();

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age;
        float lifetime;
        float size;
    };
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool autoPlayed_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    uint64_t rng_[2] = {1, 2};
};

// A soft round dot used by particles without a sprite and by light glows.
const std::shared_ptr<Texture>& SoftDotTexture();

}  // namespace host
