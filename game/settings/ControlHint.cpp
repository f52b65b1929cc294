/*
 * Keeps a text in step with the device in use and the current bindings. OnCreate takes the
 * template and writes once; after that each late frame compares the device and
 * Controls::Revision() with what was last shown, and a difference goes through Show, which picks a
 * template and has Fill put in the labels.
 */
#include "game/settings/ControlHint.h"

#include "game/settings/Controls.h"
#include "host/core/SceneObject.h"
#include "host/input/Input.h"
#include "host/platform/Platform.h"
#include "host/ui/UiText.h"
#include "host/ui/WorldText.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ControlHint, 0) {
    HOST_FIELD(t, keyboardText);
    HOST_FIELD(t, gamepadText);
    HOST_FIELD(t, touchText);
}

std::string ControlHint::Fill(const std::string& text, bool gamepad) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // With the default bindings and a gamepad, "Use {Click}!" has its braces at 4 and 10: "Use
        // " is copied, "Click" becomes "RB", and the scan goes on at 11.
        const size_t open = text.find('{', i);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
        if (close == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, open - i);
        const auto action = Controls::ActionFromName(std::string_view(text).substr(open + 1, close - open - 1));
        if (!action) {
            out.append(text, open, close - open + 1);
        } else {
            const ControlBinding b = Controls::Binding(*action);
            out += gamepad ? Controls::ButtonLabel(b.button) : Controls::KeyLabel(b.key);
        }
        i = close + 1;
    }
    return out;
}

std::string* ControlHint::Target() {
    if (auto* t = GetComponent<UiText>()) return &t->text;
    if (auto* t = GetComponent<WorldText>()) return &t->text;
    return nullptr;
}

void ControlHint::OnCreate() {
    // Taken before Show, which overwrites the text with the filled one and so loses the braces.
    if (keyboardText.empty())
        if (std::string* text = Target()) keyboardText = *text;
    touchFirst_ = platform::TouchFirst();
    Show(Input::Get().gamepadInUse());
}

void ControlHint::Show(bool gamepad) {
    std::string* text = Target();
    // `shown_` stays false here, so OnLateFrame tries again each frame until a text component
    // exists.
    if (!text) return;
    shown_ = true;
    shownGamepad_ = gamepad;
    shownBindings_ = Controls::Revision();
    const std::string& chosen = gamepad && !gamepadText.empty()              ? gamepadText
                                : !gamepad && !touchText.empty() && touchFirst_ ? touchText
                                                                                 : keyboardText;
    *text = Fill(chosen, gamepad);
}

void ControlHint::OnLateFrame() {
    const bool gamepad = Input::Get().gamepadInUse();
    if (shown_ && gamepad == shownGamepad_ && shownBindings_ == Controls::Revision()) return;
    Show(gamepad);
}

}  // namespace game
