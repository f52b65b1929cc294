/*
 * Holds one table, shared by the whole program, from each action to a key and a gamepad button,
 * and answers input queries from it. Load starts from the defaults and passes stored names through
 * Bind; Store writes back only what differs. Bind, ResetAll and Load raise a revision number, by
 * which a caller such as ControlHint sees that its labels are out of date. Bind and ResetAll also
 * hand the bindings to Input when there is one.
 */
#include "game/settings/Controls.h"

#include <string>

#include "game/settings/SettingsPanel.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/Prefs.h"
#include "host/input/Input.h"

namespace game {

using namespace host;

namespace {

// Indexed by the numeric value of ControlAction, as kDefaults is, so both lists must keep the
// enum's order. The names also form the prefs keys and the words in hint braces: renaming one cuts
// it off from bindings already stored.
constexpr std::array<std::string_view, kControlActionCount> kNames = {
    "Left", "Right", "Jump", "Airplane", "Spring", "Scissors", "Thread", "Pause", "Interact", "Click"};

// None means nothing is bound on that device. No key or button appears twice, and the exchange in
// Bind keeps it that way.
constexpr std::array<ControlBinding, kControlActionCount> kDefaults = {{
    {Key::LeftArrow, GamepadButton::None},
    {Key::RightArrow, GamepadButton::None},
    {Key::Space, GamepadButton::A},
    {Key::Alpha1, GamepadButton::X},
    {Key::Alpha2, GamepadButton::Y},
    {Key::Alpha3, GamepadButton::B},
    {Key::Alpha4, GamepadButton::LeftShoulder},
    {Key::Escape, GamepadButton::Start},
    {Key::E, GamepadButton::Back},
    {Key::None, GamepadButton::RightShoulder},
}};

size_t Index(ControlAction a) { return static_cast<size_t>(a); }

uint64_t g_revision = 0;

// Null before the engine or its Input service exists; bindings can still be changed then, and Down
// answers false.
Input* CurrentInput() {
    return Engine::Exists() ? Engine::Current().FindService<Input>() : nullptr;
}

}  // namespace

std::array<ControlBinding, kControlActionCount>& Controls::Table() {
    static std::array<ControlBinding, kControlActionCount> table = kDefaults;
    return table;
}

std::string_view Controls::ActionName(ControlAction a) {
    const size_t i = Index(a);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<ControlAction> Controls::ActionFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<ControlAction>(i);
    return std::nullopt;
}

// Neither lookup checks its index, so the action must lie below kControlActionCount.
ControlBinding Controls::Default(ControlAction a) { return kDefaults[Index(a)]; }
ControlBinding Controls::Binding(ControlAction a) { return Table()[Index(a)]; }

// A None half of `binding` leaves that device's control as it was. From the defaults, giving Jump
// the key Alpha1 finds it on Airplane, which receives Space in exchange. Giving Left the button X
// leaves Airplane with None, because Left had no button to hand over.
void Controls::Bind(ControlAction action, ControlBinding binding) {
    auto& table = Table();
    ControlBinding& mine = table[Index(action)];
    // A control taken by another action: that action gets the one this action gives up.
    for (size_t i = 0; i < table.size(); ++i) {
        if (i == Index(action)) continue;
        if (binding.key != Key::None && table[i].key == binding.key) table[i].key = mine.key;
        if (binding.button != GamepadButton::None && table[i].button == binding.button) table[i].button = mine.button;
    }
    // Written only after the loop, which hands out the old values still in `mine`.
    if (binding.key != Key::None) mine.key = binding.key;
    if (binding.button != GamepadButton::None) mine.button = binding.button;
    ++g_revision;
    if (Input* input = CurrentInput()) ApplyTo(*input);
}

void Controls::ResetAll() {
    Table() = kDefaults;
    ++g_revision;
    if (Input* input = CurrentInput()) ApplyTo(*input);
}

uint64_t Controls::Revision() { return g_revision; }

// For display only: Store writes KeyName, which KeyFromName can read back, while "-" here stands
// for both no key and the minus key.
std::string Controls::KeyLabel(Key k) {
    if (k == Key::None) return "-";
    if (k == Key::BackQuote) return "`";
    if (k == Key::Minus) return "-";
    if (k == Key::Equals) return "=";
    std::string name(KeyName(k));
    // Digit keys lose the five letters of the prefix: "Alpha1" is shown as "1".
    if (name.rfind("Alpha", 0) == 0) return name.substr(5);
    return name;
}

std::string Controls::ButtonLabel(GamepadButton b) {
    // The shoulders, triggers and stick presses by the short names printed on most pads.
    switch (b) {
        case GamepadButton::None: return "-";
        case GamepadButton::LeftShoulder: return "LB";
        case GamepadButton::RightShoulder: return "RB";
        case GamepadButton::LeftTrigger: return "LT";
        case GamepadButton::RightTrigger: return "RT";
        case GamepadButton::LeftStick: return "L3";
        case GamepadButton::RightStick: return "R3";
        default: return std::string(GamepadButtonName(b));
    }
}

std::string Controls::PrefsKey(ControlAction action, bool pad) {
    // Load takes keys of this shape apart to find unknown entries, so its two suffixes must change
    // together with these.
    return kPrefsKeyPrefix + std::string(ActionName(action)) + (pad ? "_Pad" : "_Key");
}

void Controls::Load(const Prefs& prefs) {
    auto& table = Table();
    // Bindings made earlier are dropped, so an entry missing from the prefs means the default.
    table = kDefaults;
    ++g_revision;
    const OrderedJson stored = prefs.ToJson();
    // A stored binding is the name of a key or a gamepad button; anything else under its key (a
    // number, an empty text, a name of nothing) is one warning and keeps the default.
    auto storedName = [&](const std::string& prefsKey, const char* what) -> std::optional<std::string> {
        auto it = stored.find(prefsKey);
        if (it == stored.end()) return std::nullopt;
        const std::string shown = it->is_string() ? Log::Quote(it->get<std::string>()) : it->dump();
        if (it->is_string() && !it->get_ref<const std::string&>().empty()) return it->get<std::string>();
        Log::Warning("[Controls] " + Log::Quote(prefsKey) + " names no " + what + " (" + shown + "); the default is kept.");
        return std::nullopt;
    };
    for (int i = 0; i < kControlActionCount; ++i) {
        const auto action = static_cast<ControlAction>(i);
        ControlBinding b;
        if (auto keyName = storedName(PrefsKey(action, false), "key")) {
            auto key = KeyFromName(*keyName);
            if (key && *key != Key::None)
                b.key = *key;
            else
                Log::Warning("[Controls] " + Log::Quote(PrefsKey(action, false)) + " names no key (" + Log::Quote(*keyName) +
                             "); the default is kept.");
        }
        if (auto padName = storedName(PrefsKey(action, true), "gamepad button")) {
            auto button = GamepadButtonFromName(*padName);
            if (button && *button != GamepadButton::None)
                b.button = *button;
            else
                Log::Warning("[Controls] " + Log::Quote(PrefsKey(action, true)) + " names no gamepad button (" +
                             Log::Quote(*padName) + "); the default is kept.");
        }
        // Going through Bind keeps controls unique even when the prefs hold only half of an
        // exchange: with just Jump's key stored as Alpha1, Airplane ends up on Space.
        Bind(action, b);
    }
    // A binding of an action this game does not have (an older or newer game's, or a typing
    // error) binds nothing; said once, so the player knows why it has no effect.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const std::string& key = it.key();
        if (!key.starts_with(kPrefsKeyPrefix)) continue;
        std::string_view rest = std::string_view(key).substr(std::string_view(kPrefsKeyPrefix).size());
        bool known = false;
        // For example, "Jump_Pad" after the prefix is cut to "Jump" and found; a bare "Jump" has
        // no suffix and counts as unknown.
        for (std::string_view suffix : {std::string_view("_Key"), std::string_view("_Pad")})
            if (rest.ends_with(suffix) && ActionFromName(rest.substr(0, rest.size() - suffix.size()))) known = true;
        if (!known) Log::Warning("[Controls] " + Log::Quote(key) + " binds no action of this game; it is ignored.");
    }
}

// Deleting matters as much as writing: an action put back to its default would otherwise get its
// old binding again at the next Load. A None half is deleted too, since Load does not accept None
// as a stored name.
void Controls::Store(Prefs& prefs) {
    for (int i = 0; i < kControlActionCount; ++i) {
        const auto action = static_cast<ControlAction>(i);
        const ControlBinding b = Binding(action);
        const ControlBinding d = Default(action);
        // Defaults are not written, so a later change of a default reaches players too.
        if (b.key != d.key && b.key != Key::None)
            prefs.SetString(PrefsKey(action, false), std::string(KeyName(b.key)));
        else
            prefs.DeleteKey(PrefsKey(action, false));
        if (b.button != d.button && b.button != GamepadButton::None)
            prefs.SetString(PrefsKey(action, true), std::string(GamepadButtonName(b.button)));
        else
            prefs.DeleteKey(PrefsKey(action, true));
    }
}

// Hands over the controls that Input evaluates itself; the other actions are looked up in the
// table when Down is asked. A and D are passed along whatever Left and Right are bound to.
// Bindings loaded before Input exists do not reach it until a later call here.
void Controls::ApplyTo(Input& input) {
    input.SetAxisKeys("Horizontal", Binding(ControlAction::Left).key, Binding(ControlAction::Right).key, Key::A, Key::D);
    input.gamepadClickButton = Binding(ControlAction::Click).button;
}

bool Controls::Down(ControlAction action) {
    Input* input = CurrentInput();
    // No action fires while a settings panel is capturing, so a key pressed to be bound does not
    // also act in the game.
    if (!input || SettingsPanel::AnyCapturing()) return false;
    const ControlBinding b = Binding(action);
    return input->GetKeyDown(b.key) || input->GetGamepadButtonDown(b.button);
}

bool Controls::Down(ControlAction action, Key authored) {
    Input* input = CurrentInput();
    if (!input || SettingsPanel::AnyCapturing()) return false;
    return input->GetKeyDown(KeyFor(action, authored)) || input->GetGamepadButtonDown(Binding(action).button);
}

// A scene's own key holds until the player rebinds the action. With E authored for Jump, the
// answer is E while Jump is on its default Space, and Alpha1 once it is bound to that. Binding
// Space again counts as the default and brings E back.
Key Controls::KeyFor(ControlAction action, Key authored) {
    const Key bound = Binding(action).key;
    return bound != Default(action).key ? bound : authored;
}

}  // namespace game
