/*
 * Button mechanisms hand their press, motion and sound to these functions, which keep no state:
 * positions, sources and the fade handle belong to the caller. On a press, PressButton and
 * StartMoveLoop start routines on the owner and return at once; on arrival the mover awaits
 * EndMoveLoop. Moves and fades are both a Tween whose write callback looks its target up again at
 * each step and returns false once it is gone. StartMoveLoop and EndMoveLoop must get the same
 * fade handle, or fade-in and fade-out would both write the volume.
 */
#include "game/mechanisms/MechanismSupport.h"

#include <algorithm>

#include "game/fade/FadeTimes.h"
#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/core/Tween.h"

namespace game {

using namespace host;

// The result points into the caller's characters, so the string behind `name` must outlive it.
std::string_view TrimName(std::string_view name) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const size_t first = name.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = name.find_last_not_of(kSpace);
    // Both ends are inclusive, hence the + 1: for "  ab " first is 2 and last is 3, giving 2
    // characters.
    return name.substr(first, last - first + 1);
}

namespace {

bool MatchesAny(std::string_view objectName, const std::vector<std::string>& names) {
    for (const std::string& entry : names) {
        std::string_view n = TrimName(entry);
        // Without the empty test a blank entry would match an object that has no name.
        if (!n.empty() && n == objectName) return true;
    }
    return false;
}

// Depth first in child order, inactive subtrees walked too (their objects are skipped by the
// active-in-hierarchy test, which also skips everything below them).
bool AnyUnder(const Transform& t, const std::vector<std::string>& names) {
    const SceneObject& o = t.object();
    // An object waiting to be destroyed no longer counts, even while it is still active.
    if (o.activeInHierarchy() && !o.destroyPending() && MatchesAny(o.name(), names)) return true;
    for (const Transform* child : t.children())
        if (AnyUnder(*child, names)) return true;
    return false;
}

}  // namespace

bool AnyByNameActiveInHierarchy(const std::vector<std::string>& names, const Transform* root) {
    if (names.empty()) return false;
    if (root) return AnyUnder(*root, names);
    const Engine& engine = Engine::Current();
    for (const std::string& entry : names) {
        std::string_view n = TrimName(entry);
        if (n.empty()) continue;
        if (const SceneObject* found = engine.FindByName(n); found && found->activeInHierarchy()) return true;
    }
    return false;
}

bool NamePresencePasses(PresenceRequirement rule, const std::vector<std::string>& names, const Transform* root) {
    if (rule == PresenceRequirement::Ignore) return true;
    const bool any = AnyByNameActiveInHierarchy(names, root);
    // With an empty list `any` is false, so MustBeAbsent passes and MustBePresent fails.
    return rule == PresenceRequirement::MustBeAbsent ? !any : any;
}

Routine LerpLocalPosition(Ref<Transform> target, Vector3 from, Vector3 to, float duration) {
    Tween move;
    move.duration = duration;
    move.endOnArrival = true;
    move.write = [target, from, to](float k, bool atEnd) {
        Transform* t = target.Get();
        if (!t) return false;
        t->SetLocalPosition(atEnd ? to : Vector3::LerpUnclamped(from, to, k));
        return true;
    };
    return RunTween(std::move(move));
}

Routine FadeVolume(Ref<AudioSource> source, float to, float seconds) {
    const AudioSource* s = source.Get();
    if (!s) return RunTween(Tween{});
    Tween fade;
    fade.duration = seconds;
    fade.endOnArrival = true;
    // The start volume is read when FadeVolume is called, so a fade-out that cuts a fade-in short
    // at 0.4 starts from 0.4.
    fade.write = [source, from = s->volume(), to](float k, bool atEnd) {
        AudioSource* a = source.Get();
        if (!a) return false;
        a->SetVolume(TweenValue(from, to, k, atEnd));
        return true;
    };
    return RunTween(std::move(fade));
}

void PrepareMechanismSounds(AudioSource* click, AudioSource* loop, float spatialBlend) {
    if (click) {
        click->SetPlayOnCreation(false);
        click->SetClip(nullptr);
    }
    if (loop) {
        loop->SetPlayOnCreation(false);
        loop->SetClip(nullptr);
        loop->SetLoop(true);
        loop->SetSpatialBlend(spatialBlend);
    }
}

bool StartLoopSilent(AudioSource* loop, const std::shared_ptr<AudioClip>& clip, float spatialBlend) {
    // Refusing a playing loop keeps a second start from dropping its volume to zero.
    if (!loop || !clip || loop->isPlaying()) return false;
    loop->SetClip(clip);
    loop->SetSpatialBlend(spatialBlend);
    loop->SetLoop(true);
    loop->SetVolume(0.0f);
    loop->Play();
    return true;
}

Routine FadeOutAndStop(Ref<AudioSource> loop, float seconds) {
    co_await FadeVolume(loop, 0.0f, seconds);
    // Looked up again, since the source may have gone during the fade.
    if (AudioSource* s = loop.Get()) {
        s->Stop();
        s->SetClip(nullptr);
    }
}

void PressButton(Component& owner, AudioSource* click, const std::shared_ptr<AudioClip>& clip, float volume,
                 Transform* button, Vector3 from, Vector3 to, float seconds) {
    if (click && clip) click->PlayOneShot(clip, volume);
    if (button) owner.StartRoutine(LerpLocalPosition(button, from, to, std::max(seconds, fade::kShortestFade)));
}

void StartMoveLoop(Component& owner, AudioSource* loop, const std::shared_ptr<AudioClip>& clip, float volume,
                   float fadeIn, float spatialBlend, RoutineHandle& fadeCo) {
    // The refusal comes before the handle is touched, so a loop already playing keeps its current
    // fade.
    if (!StartLoopSilent(loop, clip, spatialBlend)) return;
    fadeCo.Stop();
    fadeCo = owner.StartRoutine(FadeVolume(loop, Clamp(volume, 0.0f, 5.0f), std::max(fadeIn, fade::kShortestFade)));
}

Routine EndMoveLoop(Ref<AudioSource> loop, float fadeOut, RoutineHandle fadeCo) {
    const AudioSource* s = loop.Get();
    if (!s || !s->isPlaying()) co_return;
    fadeCo.Stop();
    co_await FadeOutAndStop(loop, std::max(fadeOut, fade::kShortestFade));
}

// Running fades are not stopped here: ButtonDoor::ResetSceneLike stops its routines first, or a
// fade could raise the volume again.
void SilenceLoop(AudioSource* loop) {
    if (!loop) return;
    if (loop->isPlaying()) loop->Stop();
    loop->SetClip(nullptr);
    loop->SetVolume(0.0f);
}

}  // namespace game
