/*
 * Gives the two sprites of a spring one alpha while keeping their colours; a reference that yields
 * no sprite is skipped without affecting the other.
 */
#include "game/player/PaperSpring.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PaperSpring, 0) {
    HOST_FIELD(t, springBodySprite);
    HOST_FIELD(t, springTopSprite);
    t.Operation("SetSpringOpacity", &PaperSpring::SetSpringOpacity);
}

void PaperSpring::SetSpringOpacity(float opacity) {
    for (const Ref<SpriteRenderer>& ref : {springBodySprite, springTopSprite})
        if (SpriteRenderer* sr = ref.Get()) sr->color = sr->color.WithAlpha(opacity);
}

}  // namespace game
