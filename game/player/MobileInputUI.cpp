#include "game/player/MobileInputUI.h"

#include "host/core/SceneObject.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiRect.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(MobileInputUI, 0) {
    t.Field("joystick", &MobileInputUI::joystick);
    t.Field("jumpButton", &MobileInputUI::jumpButton);
    t.Field("centerImage", &MobileInputUI::centerImage);
}

bool MobileInputUI::GetCenterTouch(TouchPhase phase, Touch& result) const {
    const Input& input = Input::Get();
    if (input.touchCount() == 0) {
        result = Touch{};
        return false;
    }
    for (const Touch& t : input.touches()) {
        if (t.phase == phase && IsInImage(t.position)) {
            result = t;
            return true;
        }
    }
    result = Touch{};
    return false;
}

bool MobileInputUI::IsInImage(Vector2 pos) const {
    UiImage* image = centerImage.Get();
    if (!image) return false;
    UiRect* rect = image->GetComponent<UiRect>();
    if (!rect) return false;
    Canvas* canvas = image->object().GetComponentInParent<Canvas>(true);
    const Camera* camera = canvas ? canvas->eventCamera() : nullptr;
    Vector2 local;
    if (!rect->ScreenPointToLocalPoint(pos, camera, local)) return false;
    Vector2 size = rect->size();
    return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f;
}

void MobileInputUI::OnFrame() {
    if (!Input::Get().GetKeyDown(Key::Space)) return;
    if (UiButton* button = jumpButton.Get(); button && button->IsInteractable()) button->Click();
}

float MobileInputUI::Horizontal() const {
    OnScreenJoystick* j = joystick.Get();
    return j ? j->Horizontal() : 0.0f;
}

}  // namespace game
