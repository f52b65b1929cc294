// Scrolls a UI strip (two lines of characters, say) vertically through a masked window once:
// from `startY` to `endY` over `move` seconds of real time, then a pause of `hold` seconds of
// game time. The listed components are switched off while it runs. A Play while a scroll is
// under way starts no second scroll; a run that finds a newer Play at its first check gives up.
#pragma once

#include <functional>
#include <vector>

#include "host/core/Component.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiRect.h"

namespace game {

class TwoCharsScrollMaskedStable : public host::Component {
    HOST_COMPONENT(TwoCharsScrollMaskedStable, host::Component)

    host::Ref<host::UiRect> maskImage;  // the masking window; required
    float move = 1.1f;
    float hold = 0.8f;
    float startY = -457.0f;
    float endY = 3969.0f;
    float posX = 0.0f;
    bool autoPlayOnEnable = true;
    std::vector<host::Ref<host::Component>> othersToDisable;
    host::Ref<host::UiRect> rt;        // the scrolled strip: own rectangle
    host::Ref<host::CanvasGroup> cg;   // own group
    std::function<void()> OnFinished;  // after a scroll that ended normally

    void Play();
    // Plays and waits while the scroll runs.
    host::Routine PlayAndWait();
    bool IsRunning() const { return isRunning; }
    int token() const { return runToken; }
    void SetOthersEnabled(bool on);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    host::Routine Run(int token);
    static host::Routine Tween(float duration, std::function<void(float)> step);

    bool isRunning = false;
    int runToken = 0;
};

}  // namespace game
