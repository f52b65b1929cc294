/*
 * Connects touches, keys and gamepad buttons to the on-screen controls. Bound actions are polled
 * once a frame and turned into clicks on the matching buttons, so they take the same route as a
 * tap. Touch queries and the joystick value are computed when a caller asks, and nothing is stored
 * between frames.
 */
#include "game/player/MobileInputUI.h"

#include "game/player/PlayerAbilityToggle.h"
#include "game/settings/Controls.h"
#include "host/core/SceneObject.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiRect.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(MobileInputUI, 0) {
    HOST_FIELD(t, joystick);
    HOST_FIELD(t, jumpButton);
    HOST_FIELD(t, centerImage);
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
    // Without a parent canvas the conversion gets a null camera.
    const Camera* camera = canvas ? canvas->eventCamera() : nullptr;
    Vector2 local;
    if (!rect->ScreenPointToLocalPoint(pos, camera, local)) return false;
    Vector2 size = rect->size();
    // Half the size on each side of the pivot, edges included: a 400x200 area accepts x from -200
    // to 200 and y from -100 to 100.
    return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f;
}

namespace {

// Clicks the ability button named so under the first active ability panel, as a tap on it
// would (a button switched off by a sequence stays off).
void ClickAbilityButton(std::string_view name) {
    PlayerAbilityToggle* toggle = FindFirst<PlayerAbilityToggle>();
    if (!toggle) return;
    Transform& panel = toggle->object().transform();
    // Looks at direct children only and stops at the first one with the name, even if it has no
    // button or cannot be clicked.
    for (int i = 0; i < panel.childCount(); ++i) {
        SceneObject& child = panel.GetChild(i)->object();
        if (child.name() != name) continue;
        if (UiButton* button = child.GetComponent<UiButton>(); button && button->IsInteractable()) button->Click();
        return;
    }
}

}  // namespace

void MobileInputUI::OnFrame() {
    // The jump key or gamepad button presses the jump button.
    if (Controls::Down(ControlAction::Jump)) {
        // Click is called directly, so the interactable test has to be made here for a disabled
        // button to ignore the key.
        if (UiButton* button = jumpButton.Get(); button && button->IsInteractable()) button->Click();
    }
    // The ability keys and gamepad buttons press the ability buttons.
    static constexpr std::pair<ControlAction, std::string_view> kAbilities[] = {
        {ControlAction::Airplane, "AirplaneButton"},
        {ControlAction::Spring, "SpringButton"},
        {ControlAction::Scissors, "ScissorButton"},
        {ControlAction::Thread, "ThreadButton"},
    };
    // Actions are tested independently, so two pressed in one frame click both buttons, in table
    // order.
    for (const auto& [action, name] : kAbilities)
        if (Controls::Down(action)) ClickAbilityButton(name);
}

float MobileInputUI::Horizontal() const {
    OnScreenJoystick* j = joystick.Get();
    return j ? j->Horizontal() : 0.0f;
}

}  // namespace game
