// A world-space text that starts invisible and fades in (linear, game time) when the player
// enters this object's trigger volume.
#pragma once

#include "host/core/Component.h"
#include "host/ui/WorldText.h"

namespace game {

class Text3DFadeInTrigger : public host::Component {
    HOST_COMPONENT(Text3DFadeInTrigger, host::Component)

    host::Ref<host::WorldText> text3D;
    float fadeDuration = 1.0f;
    bool triggerOnce = true;  // fade in only on the first entry

    host::Routine FadeIn();

    void OnBeforeFirstFrame() override;
    void OnTriggerEnter(host::Collider& other) override;

private:
    bool _done = false;
    float originalAlpha = 1.0f;  // the text's authored alpha
};

}  // namespace game
