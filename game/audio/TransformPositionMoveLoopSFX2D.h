// A flat loop that sounds while a transform moves and dies away when it stops: doors, cars and
// platforms carry one. Movement is the displacement of `target` between two frames; below
// `positionEpsilon` it counts as still. While moving the loop plays at `moveVolume`; when still,
// the volume glides to 0 with a critically damped smoothing of time `fadeOutSeconds` (0 or less:
// silent in the first still frame).
#pragma once

#include <memory>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Transform.h"

namespace game {

class TransformPositionMoveLoopSFX2D : public host::Component {
    HOST_COMPONENT(TransformPositionMoveLoopSFX2D, host::Component)

    // What is watched (the own transform when unset).
    host::Ref<host::Transform> target;
    // The loop's source (the own one, added when missing); forced flat and looping.
    host::Ref<host::AudioSource> source;
    std::shared_ptr<host::AudioClip> loopClip;
    float moveVolume = 1.0f;  // 0..5
    float positionEpsilon = 0.0005f;
    float fadeOutSeconds = 0.1f;
    bool debugLogs = false;

    // Sets the loop; with `restart` (and a clip) it starts again from its beginning.
    void SetLoopClip(std::shared_ptr<host::AudioClip> clip, bool restart);
    bool moving() const { return _prevMoving; }

    // The volume after one step of critically damped smoothing towards `to` with smoothing time
    // `smoothTime` over `dt`, never passing the target (then the speed is 0).
    static float SmoothTowards(float current, float to, float& velocity, float smoothTime, float dt);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    host::Vector3 _lastPos{};
    float _volVel = 0.0f;
    bool _started = false;
    bool _prevMoving = false;
};

}  // namespace game
