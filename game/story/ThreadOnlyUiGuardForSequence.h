// Keeps the on-screen buttons in check while a pinhole inline sequence runs: the buttons that
// must not be used are disabled, the thread (needle) buttons are kept enabled, and every button
// gets its enabled flag back when the sequence ends or this guard is switched off.
//
// The sequence's running flag is private to it; the guard reads it by its registered name
// "_running". The guard watches one run per enable.
#pragma once

#include <vector>

#include "host/core/Component.h"
#include "host/ui/UiButton.h"

namespace host {
struct FieldInfo;
}

namespace game {

class PinholeInlineSequence;

// A button's enabled flag from before the lock.
struct GuardedButton {
    host::Ref<host::UiButton> button;
    bool enabled = true;
};

class ThreadOnlyUiGuardForSequence : public host::Component {
    HOST_COMPONENT(ThreadOnlyUiGuardForSequence, host::Component)

    host::Ref<PinholeInlineSequence> sequence;  // the sequence on the same object when empty
    std::vector<host::Ref<host::UiButton>> buttonsToDisable;
    std::vector<host::Ref<host::UiButton>> threadButtons;

    // The sequence's "_running" flag; false without a sequence or without the flag.
    bool IsSequenceRunning() const;
    // Locks (on) or releases (off) the buttons; nothing when already in that state.
    void ApplyLock(bool on);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    host::Routine Watch();
    void Remember(host::UiButton* button);

    // The enabled flags from before the lock, in the order they were taken.
    std::vector<GuardedButton> _origEnabled;
    bool _locked = false;
    const host::FieldInfo* _runningField = nullptr;
    bool _hadSequence = false;
};

}  // namespace game

HOST_RECORD(game::GuardedButton)
