// The placed spring's look: its body and top sprites.
#pragma once

#include "host/core/Component.h"
#include "host/render/SpriteRenderer.h"

namespace game {

class PaperSpring : public host::Component {
    HOST_COMPONENT(PaperSpring, host::Component)

    host::Ref<host::SpriteRenderer> springBodySprite;
    host::Ref<host::SpriteRenderer> springTopSprite;

    // Both sprites keep their colour and take `opacity` as alpha (bound to animation events or
    // scene actions).
    void SetSpringOpacity(float opacity);
};

}  // namespace game
