/*
 * Polls two linked pinholes each frame until both read connected, then starts a single tween that
 * takes the text's alpha to 0.
 */
#include "game/threads/TextFadeOutOnConnect.h"

#include <algorithm>

#include "game/fade/FadeTimes.h"
#include "game/threads/Pinhole.h"
#include "host/core/Tween.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(TextFadeOutOnConnect, 0) {
    HOST_FIELD(t, pinhole);
    HOST_FIELD(t, fadeDuration);
    HOST_FIELD(t, text3D);
    HOST_FIELD(t, done);
}

void TextFadeOutOnConnect::OnFrame() {
    if (done) return;
    Pinhole* p = pinhole.Get();
    if (!p || !p->isConnected) return;
    Pinhole* partner = p->pair.Get();
    if (!partner || !partner->isConnected) return;
    // Set before the routine starts, so later frames leave at the top even if there was no text to
    // fade.
    done = true;
    StartRoutine(FadeOut());
}

Routine TextFadeOutOnConnect::FadeOut() {
    WorldText* text = text3D.Get();
    if (!text) co_return;
    const float a0 = text->color.a;
    Tween tween;
    tween.duration = std::max(fadeDuration, fade::kShortestFade);
    tween.timeBase = TimeBase::Game;
    tween.write = [ref = text3D, a0](float k, bool atEnd) {
        WorldText* t = ref.Get();
        if (!t) return false;
        // From an alpha of 0.8, k = 0.25 gives 0.6; the last step writes an exact 0.
        t->color = t->color.WithAlpha(atEnd ? 0.0f : a0 * (1.0f - k));
        return true;
    };
    co_await RunTween(std::move(tween));
}

}  // namespace game
