/*
 * Builds the settings panel in code, once, in OnCreate, and leaves it hidden until Open shows it.
 * Its buttons change GameSettings or begin a wait for a new control, and Refresh then rewrites the
 * labels from the values in use. While a cell waits, OnFrame looks for a key or button that went
 * down, binds it through Controls, saves the store and ends the wait. A count shared by all panels
 * lets other code ask, through AnyCapturing, whether a press is meant for a panel.
 */
#include "game/settings/SettingsPanel.h"

#include <algorithm>

#include "game/settings/GameSettings.h"
#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/data/Prefs.h"
#include "host/input/Input.h"
#include "host/render/Sprite.h"
#include "host/render/Window.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(SettingsPanel, 0) {
    HOST_FIELD(t, openButton);
    HOST_FIELD(t, cardSprite);
    HOST_FIELD(t, buttonSprite);
    HOST_FIELD(t, textColor);
    HOST_FIELD(t, volumeStep);
    t.Field("_capturing", &SettingsPanel::capturing_);
    t.Operation("Open", &SettingsPanel::Open);
    t.Operation("Close", &SettingsPanel::Close);
}

namespace {

// Raised only in StartCapture and lowered only in EndCapture, which returns early when its panel
// is not waiting, so the two stay in balance.
int g_capturing = 0;            // panels waiting for a control
uint64_t g_captureEnded = 0;     // the frame the last wait ended in (its key is taken too)
// Tells a wait that ended in frame 0 from no wait at all, since g_captureEnded also starts at 0.
bool g_anyCaptureEnded = false;

// The actions in the order the panel lists them.
constexpr ControlAction kListed[] = {ControlAction::Left,     ControlAction::Right,  ControlAction::Jump,
                                     ControlAction::Airplane, ControlAction::Spring, ControlAction::Scissors,
                                     ControlAction::Thread,   ControlAction::Pause,  ControlAction::Interact,
                                     ControlAction::Click};

// What a player reads for an action.
const char* ActionLabel(ControlAction a) {
    switch (a) {
        case ControlAction::Left: return "Walk left";
        case ControlAction::Right: return "Walk right";
        case ControlAction::Jump: return "Jump";
        case ControlAction::Airplane: return "Paper airplane";
        case ControlAction::Spring: return "Spring";
        case ControlAction::Scissors: return "Scissors";
        case ControlAction::Thread: return "Thread";
        case ControlAction::Pause: return "Pause";
        case ControlAction::Interact: return "Reset mode";
        case ControlAction::Click: return "Click (cursor)";
        default: return "";
    }
}

std::string OnOff(bool on) { return on ? "On" : "Off"; }

// What answers to an action besides its bindable controls, for the cells that cannot be bound.
const char* FixedControl(ControlAction a, bool pad) {
    // Goes together with Bindable: the three cells that Bindable refuses are the three that get a
    // text here. A cell refused there without a text here would stay blank.
    switch (a) {
        case ControlAction::Left: return pad ? "Stick / d-pad" : nullptr;
        case ControlAction::Right: return pad ? "Stick / d-pad" : nullptr;
        case ControlAction::Click: return pad ? nullptr : "Mouse";
        default: return nullptr;
    }
}

// The fixed key that walks as well as the bound one.
const char* AlsoWalksWith(ControlAction a) {
    if (a == ControlAction::Left) return "A";
    if (a == ControlAction::Right) return "D";
    return nullptr;
}

// Only the mouse clicks, never a gamepad (the stick and d-pad still move the player) or a key.
bool Bindable(ControlAction a, bool pad) {
    // Click takes a gamepad button but no key, walking takes a key but no gamepad button, and the
    // other actions take both.
    if (a == ControlAction::Click) return pad;
    if (a == ControlAction::Left || a == ControlAction::Right) return !pad;
    return true;
}

// Store only puts the bindings into the preferences; without the Save after it they would not
// reach the file.
void SaveControls() {
    Prefs& prefs = Prefs::Shared();
    Controls::Store(prefs);
    prefs.Save();
}

}  // namespace

// Stays true for the rest of the frame in which a wait ended, because the press that ended it
// still counts as down in that frame. Without this, the Escape that cancels a wait could also act
// as the pause key for code that runs later in the frame.
bool SettingsPanel::AnyCapturing() {
    if (g_capturing > 0) return true;
    return g_anyCaptureEnded && Engine::Exists() && Engine::Current().time().frameCount == g_captureEnded;
}

SceneObject* SettingsPanel::MakeRect(SceneObject* parent, const std::string& name, Vector2 at, Vector2 size) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetParent(&parent->transform(), false);
    // Each piece takes its parent's layer, so the whole panel ends up on the layer of the object
    // that carries this component.
    o->SetLayer(parent->layer());
    auto* r = o->AddComponent<UiRect>();
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return o;
}

UiText* SettingsPanel::MakeText(SceneObject* parent, const std::string& text, Vector2 at, Vector2 size, int fontSize,
                                TextAnchor alignment) {
    SceneObject* o = MakeRect(parent, "Label", at, size);
    auto* t = o->AddComponent<UiText>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = textColor;
    // The label lies over its button's image and must not catch the clicks meant for that button.
    t->raycastTarget = false;
    return t;
}

UiText* SettingsPanel::MakeButton(SceneObject* parent, const std::string& name, Vector2 at, Vector2 size,
                                  const std::string& text, std::function<void()> onClick) {
    SceneObject* o = MakeRect(parent, name, at, size);
    auto* image = o->AddComponent<UiImage>();
    image->sprite = buttonSprite;
    auto* button = o->AddComponent<UiButton>();
    button->targetGraphic = image;
    button->AddClickListener(std::move(onClick), this);
    // Returns the label, not the button, so that Refresh can change the text later. A button of
    // 230 x 64 gets a label of 214 x 56 and a font size of 28 (64 * 0.45 = 28.8, cut to a whole
    // number).
    return MakeText(o, text, {0, 0}, {size.x - 16, size.y - 8}, static_cast<int>(size.y * 0.45f), TextAnchor::MiddleCenter);
}

void SettingsPanel::OnCreate() {
    Build();
    if (UiButton* b = openButton.Get()) {
        // Remembers the button that got the listener, so OnDestroy removes it from that one even
        // if openButton points elsewhere by then.
        listenedButton_ = b;
        openListener_ = b->AddClickListener([this] { Open(); }, this);
    }
}

void SettingsPanel::OnDisable() {
    // A menu that closes takes the panel with it; it opens closed next time.
    EndCapture();
    if (SceneObject* r = root_.Get()) r->SetActive(false);
}

void SettingsPanel::OnDestroy() {
    // A panel destroyed while waiting would leave g_capturing above zero, and AnyCapturing would
    // stay true from then on. If OnDisable already ended the wait, this call does nothing.
    EndCapture();
    if (UiButton* b = listenedButton_.Get()) b->RemoveClickListener(openListener_);
}

void SettingsPanel::Open() {
    if (SceneObject* r = root_.Get()) r->SetActive(true);
    // Settings or bindings may have changed through other code while the panel was closed.
    Refresh();
}

void SettingsPanel::Close() {
    // OnFrame checks capturing_ and not whether the panel is open, so a wait left running could
    // still bind the next key pressed.
    EndCapture();
    if (SceneObject* r = root_.Get()) r->SetActive(false);
}

bool SettingsPanel::isOpen() const {
    const SceneObject* r = root_.Get();
    return r && r->activeSelf();
}

void SettingsPanel::Build() {
    // 1. A root over the whole screen that holds back clicks meant for the menu below.
    SceneObject* root = MakeRect(&object(), "SettingsRoot", {0, 0}, {0, 0});
    root->GetComponent<UiRect>()->Stretch({0, 0}, {1, 1});
    auto* shade = root->AddComponent<UiImage>();
    shade->color = {0.12f, 0.1f, 0.16f, 0.6f};
    root_ = root;
    // The card and everything on it sit in one block of 1500 x 1000 units, scaled down to fit
    // pictures too short or narrow for it (`FitToScreen`).
    SceneObject* content = MakeRect(root, "SettingsContent", {0, 0}, {kContentSize.x, kContentSize.y});
    content_ = content;
    SceneObject* card = MakeRect(content, "Card", {0, 0}, {1500, 1000});
    auto* cardImage = card->AddComponent<UiImage>();
    cardImage->sprite = cardSprite;
    cardImage->raycastTarget = false;
    MakeText(content, "Settings", {0, 385}, {800, 80}, 56, TextAnchor::MiddleCenter);

    // 2. The settings, in the left column (x from -580 to -55, inside the card's stitched edge): a
    // label, then the control.
    constexpr float kLabels = -580.0f;  // the labels' left edge
    // A volume row fills -285 to -55 around this centre: 70 for each button and 88 for the value,
    // with gaps of 1 between them. A toggle of 230 covers the same span.
    constexpr float kControls = -170.0f;  // the controls' centre
    float y = 270.0f;
    // The row helpers share y by reference and are called only inside Build. The rows land at 270,
    // 170, 70, -30 and -130.
    auto row = [&](const char* label) {
        MakeText(content, label, {kLabels + 145, y}, {290, 60}, 28, TextAnchor::MiddleLeft);
    };
    auto volumeRow = [&](const char* label, const char* name, Ref<UiText>& value, auto get, auto set) {
        row(label);
        // The click handlers outlive Build, so they copy get and set instead of referring to them.
        // volumeStep is read at each click, and the setter clamps the result: 95 plus a step of 10
        // gives 100.
        MakeButton(content, std::string(name) + "Down", {kControls - 80, y}, {70, 64}, "-", [this, get, set] {
            set(get() - volumeStep);
            Refresh();
        });
        value = MakeText(content, "", {kControls, y}, {88, 60}, 30, TextAnchor::MiddleCenter);
        MakeButton(content, std::string(name) + "Up", {kControls + 80, y}, {70, 64}, "+", [this, get, set] {
            set(get() + volumeStep);
            Refresh();
        });
        y -= 100.0f;
    };
    volumeRow("Music volume", "MusicVolume", musicLabel_, &GameSettings::musicVolume, &GameSettings::SetMusicVolume);
    volumeRow("Effects volume", "EffectsVolume", effectsLabel_, &GameSettings::effectsVolume,
              &GameSettings::SetEffectsVolume);
    auto toggleRow = [&](const char* label, const char* name, Ref<UiText>& value, std::function<void()> flip) {
        row(label);
        value = MakeButton(content, name, {kControls, y}, {230, 64}, "", [this, flip] {
            flip();
            Refresh();
        });
        y -= 100.0f;
    };
    toggleRow("Full screen", "FullscreenToggle", fullscreenLabel_, [] {
        // While no mode has been chosen, the window's own mode is flipped, so the first click
        // changes what the player sees.
        GameSettings::SetFullscreen(!GameSettings::fullscreen().value_or(Window::Fullscreen()));
    });
    toggleRow("Reduced motion", "ReducedMotionToggle", motionLabel_,
              [] { GameSettings::SetReducedMotion(!GameSettings::reducedMotion()); });
    toggleRow("Pause on focus loss", "PauseOnFocusLossToggle", focusLabel_,
              [] { GameSettings::SetPauseOnFocusLoss(!GameSettings::pauseOnFocusLoss()); });

    // 3. The controls, in the right column (x from -10 to 595, clear of the left column): the
    // action, its key, its gamepad button. Walking also answers to A and D and to the stick and
    // d-pad, which cannot be rebound; the rows say so.
    constexpr float kActions = -10.0f;  // the action names' left edge
    constexpr float kKeyCell = 315.0f, kPadCell = 505.0f;
    y = 300.0f;
    MakeText(content, "Key", {kKeyCell, y}, {180, 44}, 26, TextAnchor::MiddleCenter);
    MakeText(content, "Gamepad", {kPadCell, y}, {180, 44}, 26, TextAnchor::MiddleCenter);
    y -= 60.0f;
    cells_.clear();
    for (ControlAction a : kListed) {
        MakeText(content, ActionLabel(a), {kActions + 110, y}, {220, 52}, 26, TextAnchor::MiddleLeft);
        for (bool pad : {false, true}) {
            const float x = pad ? kPadCell : kKeyCell;
            if (!Bindable(a, pad)) {
                if (const char* fixed = FixedControl(a, pad))
                    MakeText(content, fixed, {x, y}, {180, 52}, 24, TextAnchor::MiddleCenter);
                continue;
            }
            // The handler keeps an index because cells_ may move its elements as it grows. The
            // order of cells_ must therefore stay as built here.
            const size_t index = cells_.size();
            const std::string name = std::string("Bind") + std::string(Controls::ActionName(a)) + (pad ? "Pad" : "Key");
            UiText* label = MakeButton(content, name, {x, y}, {180, 54}, "", [this, index] { StartCapture(index); });
            cells_.push_back({a, pad, label});
        }
        // Ten rows run from 240 down to -318, and the last one ends near -345, just above the
        // bottom buttons, whose top is at -355. An eleventh row at -380 would run into them.
        y -= 62.0f;
    }

    // 4. Reset controls and Back along the bottom.
    MakeButton(content, "ResetControlsButton", {-200, -395}, {340, 80}, "Reset controls", [this] {
        // Ends a wait first, or the next press would bind a control on top of the restored
        // defaults.
        EndCapture();
        Controls::ResetAll();
        SaveControls();
        Refresh();
    });
    MakeButton(content, "SettingsBackButton", {200, -395}, {340, 80}, "Back", [this] { Close(); });
    FitToScreen();
    root->SetActive(false);
    Refresh();
}

void SettingsPanel::Refresh() {
    if (UiText* t = musicLabel_.Get()) t->text = std::to_string(GameSettings::musicVolume()) + "%";
    if (UiText* t = effectsLabel_.Get()) t->text = std::to_string(GameSettings::effectsVolume()) + "%";
    if (UiText* t = fullscreenLabel_.Get()) t->text = OnOff(GameSettings::fullscreen().value_or(Window::Fullscreen()));
    if (UiText* t = motionLabel_.Get()) t->text = OnOff(GameSettings::reducedMotion());
    if (UiText* t = focusLabel_.Get()) t->text = OnOff(GameSettings::pauseOnFocusLoss());
    for (size_t i = 0; i < cells_.size(); ++i) {
        UiText* t = cells_[i].label.Get();
        if (!t) continue;
        const ControlBinding b = Controls::Binding(cells_[i].action);
        // capturing_ is -1 while nothing waits, so no cell matches and each one shows its binding.
        if (static_cast<int>(i) == capturing_)
            t->text = cells_[i].pad ? "Press a button" : "Press a key";
        else
            t->text = cells_[i].pad ? Controls::ButtonLabel(b.button) : Controls::KeyLabel(b.key);
        // The fixed walking key is added to the key cell only: Left bound to Space reads "Space /
        // A". It is left out while the cell asks for a key.
        if (const char* also = AlsoWalksWith(cells_[i].action); also && !cells_[i].pad && static_cast<int>(i) != capturing_)
            t->text += std::string(" / ") + also;
    }
}

void SettingsPanel::StartCapture(size_t cell) {
    // Read before EndCapture sets capturing_ back to -1. A second click on the waiting cell thus
    // only cancels the wait, while a click on another cell moves it there.
    const bool same = capturing_ == static_cast<int>(cell);
    EndCapture();
    if (!same) {
        capturing_ = static_cast<int>(cell);
        // OnFrame skips this frame, so the press that clicked the cell is not taken as the new
        // control.
        captureFrame_ = Engine::Current().time().frameCount;
        ++g_capturing;
    }
    Refresh();
}

void SettingsPanel::EndCapture() {
    if (capturing_ < 0) return;
    capturing_ = -1;
    --g_capturing;
    // Notes the frame for AnyCapturing, whether the wait ended in a new binding, a cancel or the
    // panel closing.
    g_anyCaptureEnded = true;
    g_captureEnded = Engine::Current().time().frameCount;
    Refresh();
}

// Picks the largest scale up to 1 at which the block and its margin fit both ways. For a block of
// 1500 x 1000, an area of 1590 x 1060 or more gives 1, and one of 1272 x 1060 gives 0.8 because
// the width is the tighter side.
void SettingsPanel::FitToScreen() {
    SceneObject* root = root_.Get();
    SceneObject* content = content_.Get();
    if (!root || !content) return;
    auto* area = root->GetComponent<UiRect>();
    if (!area) return;
    const Vector2 room = area->size();
    // A margin of 3 % of the block on each side.
    const float k = std::min({1.0f, room.x / (kContentSize.x * 1.06f), room.y / (kContentSize.y * 1.06f)});
    // An area with no width or height would shrink the block to nothing, so the last scale is
    // kept.
    if (!(k > 0.0f)) return;
    // This runs in each frame while the panel is open, so the transform is written only when the
    // scale changes.
    if (content->transform().localScale() != Vector3{k, k, 1.0f}) content->transform().SetLocalScale({k, k, 1.0f});
}

void SettingsPanel::OnFrame() {
    if (isOpen()) FitToScreen();
    if (capturing_ < 0 || Engine::Current().time().frameCount == captureFrame_) return;
    const Input& input = Input::Get();
    const Cell cell = cells_[static_cast<size_t>(capturing_)];
    // Checked before either loop, so Escape cancels the wait for a key or a button and cannot be
    // picked as a key here. The old binding stays.
    if (input.GetKeyDown(Key::Escape)) {
        EndCapture();
        return;
    }
    if (cell.pad) {
        // When several buttons go down in one frame, the lowest number wins, as the loop returns
        // at the first.
        for (int b = 1; b < kGamepadButtonCount; ++b) {
            if (!input.GetGamepadButtonDown(static_cast<GamepadButton>(b))) continue;
            // Key::None leaves the action's key as it is. A button in use is swapped: with the
            // defaults, giving Jump the X button hands A to Airplane.
            Controls::Bind(cell.action, {Key::None, static_cast<GamepadButton>(b)});
            SaveControls();
            EndCapture();
            return;
        }
    } else {
        for (int k = 1; k < kKeyCount; ++k) {
            if (!input.GetKeyDown(static_cast<Key>(k))) continue;
            // The same swap for keys, with the gamepad button left alone: giving Spring the Space
            // key hands Alpha2 to Jump.
            Controls::Bind(cell.action, {static_cast<Key>(k), GamepadButton::None});
            SaveControls();
            // Comes after Bind because EndCapture refreshes the labels, which then show the new
            // key here and the swapped one in the other action's cell.
            EndCapture();
            return;
        }
    }
}

}  // namespace game
