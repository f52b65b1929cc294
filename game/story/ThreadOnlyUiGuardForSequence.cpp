#include "game/story/ThreadOnlyUiGuardForSequence.h"

#include <algorithm>

#include "game/story/PinholeInlineSequence.h"
#include "host/core/Reflection.h"

HOST_DEFINE_RECORD(game::GuardedButton, "GuardedButton") {
    HOST_FIELD(r, button);
    HOST_FIELD(r, enabled);
}

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ThreadOnlyUiGuardForSequence, 0) {
    HOST_FIELD(t, sequence);
    HOST_FIELD(t, buttonsToDisable);
    HOST_FIELD(t, threadButtons);
    HOST_FIELD(t, _origEnabled);
    HOST_FIELD(t, _locked);
    HOST_FIELD(t, _hadSequence);
}

void ThreadOnlyUiGuardForSequence::OnCreate() {
    if (!sequence) sequence = GetComponent<PinholeInlineSequence>();
    PinholeInlineSequence* seq = sequence.Get();
    if (!seq) {
        SetEnabled(false);
        return;
    }
    _hadSequence = true;
    // Looked up by name, as any reader outside the sequence must: the flag is private to it.
    const FieldInfo* field = seq->Type().FindField("_running");
    _runningField = field && field->type == &TypeDescOf<bool>() ? field : nullptr;
}

void ThreadOnlyUiGuardForSequence::OnEnable() {
    if (_hadSequence && _runningField) StartRoutine(Watch());
}

void ThreadOnlyUiGuardForSequence::OnDisable() { ApplyLock(false); }

void ThreadOnlyUiGuardForSequence::OnDestroy() { ApplyLock(false); }

bool ThreadOnlyUiGuardForSequence::IsSequenceRunning() const {
    PinholeInlineSequence* seq = sequence.Get();
    if (!seq || !_runningField) return false;
    return *static_cast<const bool*>(_runningField->Address(static_cast<Component*>(seq)));
}

Routine ThreadOnlyUiGuardForSequence::Watch() {
    // 1. Until the sequence runs (or is gone).
    while (sequence && !IsSequenceRunning()) co_await NextFrame();
    if (!sequence) co_return;
    // 2-3. Locked for as long as it runs.
    ApplyLock(true);
    while (sequence && IsSequenceRunning()) co_await NextFrame();
    ApplyLock(false);
}

void ThreadOnlyUiGuardForSequence::Remember(UiButton* button) {
    const bool known = std::any_of(_origEnabled.begin(), _origEnabled.end(),
                                   [button](const auto& e) { return e.button.Get() == button; });
    if (!known) _origEnabled.push_back({button, button->enabled()});
}

void ThreadOnlyUiGuardForSequence::ApplyLock(bool on) {
    // A guard that once had a sequence still releases its buttons after the sequence is gone,
    // so that they are never left disabled.
    if (!_hadSequence || on == _locked) return;
    _locked = on;
    if (on) {
        _origEnabled.clear();
        for (const Ref<UiButton>& ref : buttonsToDisable) {
            if (UiButton* b = ref.Get()) {
                Remember(b);
                b->SetEnabled(false);
            }
        }
        for (const Ref<UiButton>& ref : threadButtons) {
            if (UiButton* b = ref.Get()) {
                Remember(b);
                b->SetEnabled(true);
            }
        }
        return;
    }
    for (const GuardedButton& e : _origEnabled)
        if (UiButton* b = e.button.Get()) b->SetEnabled(e.enabled);
    _origEnabled.clear();
}

}  // namespace game
