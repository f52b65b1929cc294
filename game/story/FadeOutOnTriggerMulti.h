// When a collider with the required tag first enters this trigger volume (3D or 2D), fades out
// the sprites of a list of objects, all together or one after another, and then destroys or
// deactivates each. It fires once per scene load. Game time, linear.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/core/Component.h"
#include "host/core/SceneObject.h"

namespace game {

class FadeOutOnTriggerMulti : public host::Component {
    HOST_COMPONENT(FadeOutOnTriggerMulti, host::Component)

    std::vector<host::Ref<host::SceneObject>> targets;
    std::string requiredTag;  // empty: any collider
    float fadeDuration = 1.5f;
    float startDelay = 0.0f;
    float staggerBetweenTargets = 0.0f;  // 0: all together; otherwise one after another with this pause
    bool destroyAfter = true;            // otherwise deactivate

    // Starts the fade-out once.
    void TryStart();
    host::Routine Run();
    host::Routine FadeOutOne(host::Ref<host::SceneObject> go, std::function<void()> onDone);

    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerEnter2D(host::Collider2D& other) override;

private:
    bool _started = false;
};

}  // namespace game
