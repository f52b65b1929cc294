// Fades a world-space hint text out, once, when a pinhole pair has been threaded: the pinhole
// and its pair must both read connected (a first pick alone does not count).
#pragma once

#include "host/core/Component.h"
#include "host/ui/WorldText.h"

namespace game {

class Pinhole;

class TextFadeOutOnConnect : public host::Component {
    HOST_COMPONENT(TextFadeOutOnConnect, host::Component)

    host::Ref<Pinhole> pinhole;
    float fadeDuration = 1.0f;
    host::Ref<host::WorldText> text3D;

    void OnFrame() override;

private:
    // The text's alpha from its current value down to 0 over fadeDuration (game time).
    host::Routine FadeOut();

    bool done = false;  // the fade has been started
};

}  // namespace game
