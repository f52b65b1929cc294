#include "game/mechanisms/MechanismSupport.h"

#include "host/core/Engine.h"
#include "host/core/SceneObject.h"

namespace game {

using namespace host;

std::string_view TrimName(std::string_view name) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const size_t first = name.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = name.find_last_not_of(kSpace);
    return name.substr(first, last - first + 1);
}

namespace {

bool MatchesAny(std::string_view objectName, const std::vector<std::string>& names) {
    for (const std::string& entry : names) {
        std::string_view n = TrimName(entry);
        if (!n.empty() && n == objectName) return true;
    }
    return false;
}

// Depth first in child order, inactive subtrees walked too (their objects are skipped by the
// active-in-hierarchy test, which also skips everything below them).
bool AnyUnder(const Transform& t, const std::vector<std::string>& names) {
    const SceneObject& o = t.object();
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
    return rule == PresenceRequirement::MustBeAbsent ? !any : any;
}

Routine LerpLocalPosition(Ref<Transform> target, Vector3 from, Vector3 to, float duration) {
    if (!target) co_return;
    float elapsed = 0.0f;
    while (duration > 0.0f) {
        elapsed += Time::FrameTime();
        Transform* t = target.Get();
        if (!t) co_return;
        if (elapsed >= duration) break;
        t->SetLocalPosition(Vector3::LerpUnclamped(from, to, Clamp01(elapsed / duration)));
        co_await NextFrame();
    }
    if (Transform* t = target.Get()) t->SetLocalPosition(to);
}

Routine FadeVolume(Ref<AudioSource> source, float to, float seconds) {
    AudioSource* s = source.Get();
    if (!s) co_return;
    const float from = s->volume();
    float elapsed = 0.0f;
    while (seconds > 0.0f) {
        elapsed += Time::FrameTime();
        if (!(s = source.Get())) co_return;
        if (elapsed >= seconds) break;
        s->SetVolume(from + (to - from) * Clamp01(elapsed / seconds));
        co_await NextFrame();
    }
    if ((s = source.Get())) s->SetVolume(to);
}

}  // namespace game
