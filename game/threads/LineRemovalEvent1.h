// The reduced line removal event: the same three outcomes as LineRemovalEvent once every line is
// demolished, with a configurable cage drop (offset and time) and a cage sound on the cage's own
// source when none is set; no ambient loop and no animation sound. It starts listening before
// its first frame and keeps listening while disabled, until it has acted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/threads/LineRemovalEvent.h"

namespace game {

class LineRemovalEvent1 : public host::Component {
    HOST_COMPONENT(LineRemovalEvent1, host::Component)

    LineRemovalEventType eventType = LineRemovalEventType::DestroyInvisibleWall;
    std::vector<host::Ref<host::BreakableBody>> rigidList;
    host::Ref<host::SceneObject> invisibleWall;
    host::Ref<host::Transform> cage;
    std::vector<host::Ref<host::Animator>> objectsWithAnimator;
    std::string animationName;
    host::Vector3 dropOffset{0, -3, 0};
    float dropTime = 2.0f;
    host::Ref<host::AudioSource> cageMoveSFXSource;
    std::shared_ptr<host::AudioClip> cageMoveClip;
    float cageMoveVolume = 1.0f;
    float cageFadeIn = 0.1f;
    float cageFadeOut = 0.3f;
    float cageSpatialBlend = 0.0f;

    bool AllDemolished() const;
    void DestroyInvisibleWall(host::BreakableBody& body);
    void DropCage(host::BreakableBody& body);
    void PlayAnimation(host::BreakableBody& body);
    bool listening() const { return _handler != 0; }

    void OnBeforeFirstFrame() override;
    void OnDestroy() override;

private:
    void RemoveHandler();
    host::Routine CoDropCage();

    host::ListenerId _handler = 0;
};

}  // namespace game
