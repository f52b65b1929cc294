#include "game/camera/UIShakeFollower.h"

#include "game/camera/CameraShake.h"
#include "host/ui/UiRect.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(UIShakeFollower, 0) {
    HOST_FIELD(t, extraMultiplier);
    HOST_FIELD(t, rt);
    HOST_FIELD(t, basePos);
}

void UIShakeFollower::OnCreate() {
    rt = GetComponent<UiRect>();
    if (UiRect* r = rt.Get()) basePos = r->anchoredPosition;
}

void UIShakeFollower::OnEnable() {
    // An element enabled during a shake takes its shaken place as its resting place.
    if (UiRect* r = rt.Get()) basePos = r->anchoredPosition;
}

void UIShakeFollower::OnLateFrame() {
    CameraShake* shake = CameraShake::instance();
    UiRect* r = rt.Get();
    if (!shake || !r) return;
    // Built from the resting position, not the current one, so offsets never add up and a zero
    // offset puts the element back.
    r->anchoredPosition = basePos + shake->UiOffset() * extraMultiplier;
}

}  // namespace game
