#include "game/checkpoints/CheckpointRespawnDisabler.h"

#include <algorithm>

#include "host/anim/Animator.h"
#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/core/Transform.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(CheckpointRespawnDisabler, 0) {
    HOST_FIELD(t, objectNames);
    HOST_FIELD(t, behaviourClassNames);
    t.Operation("Apply", &CheckpointRespawnDisabler::Apply);
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

bool ContainsAny(const std::string& haystack, const std::vector<std::string>& fragments) {
    for (const std::string& f : fragments)
        if (haystack.find(f) != std::string::npos) return true;
    return false;
}

// Only objects of a loaded scene count (never templates or stored assets, which are no objects
// here).
bool InLoadedScene(const SceneObject& o) { return o.scene() != nullptr && !o.destroyPending(); }

}  // namespace

std::string CheckpointRespawnDisabler::Normalize(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!IsSpace(c) && c != '_') out.push_back(Lower(c));
    return out;
}

void CheckpointRespawnDisabler::Apply() {
    DisableObjectsByNameContains();
    DisableBehavioursByName();
}

void CheckpointRespawnDisabler::DisableObjectsByNameContains() {
    // 1. The fragments, trimmed, blank ones dropped (compared in lower case).
    std::vector<std::string> fragments;
    for (const std::string& n : objectNames) {
        std::string t = Trim(n);
        if (!t.empty()) fragments.push_back(LowerCopy(t));
    }
    if (fragments.empty()) return;
    // 2. Every object of a loaded scene whose name holds one; collected first, because
    // deactivating runs other components' disable steps.
    std::vector<Ref<SceneObject>> matches;
    Engine::Current().ForEachObject([&](SceneObject& o) {
        if (InLoadedScene(o) && ContainsAny(LowerCopy(o.name()), fragments)) matches.emplace_back(&o);
    });
    for (const Ref<SceneObject>& m : matches)
        if (SceneObject* o = m.Get()) o->SetActive(false);
}

void CheckpointRespawnDisabler::DisableBehavioursByName() {
    // 1. The fragments, normalised, blank ones dropped.
    std::vector<std::string> fragments;
    for (const std::string& n : behaviourClassNames) {
        if (Trim(n).empty()) continue;
        std::string f = Normalize(n);
        if (!f.empty()) fragments.push_back(std::move(f));
    }
    if (fragments.empty()) return;
    // 2. The candidates: the player's hierarchy, else every component.
    std::vector<Ref<Component>> candidates;
    std::vector<Ref<Animator>> animators;
    if (SceneObject* player = Engine::Current().FindWithTag("Player")) {
        for (Component* c : player->GetComponentsInChildren<Component>(true)) candidates.emplace_back(c);
        for (Animator* a : player->GetComponentsInChildren<Animator>(true)) animators.emplace_back(a);
    } else {
        Engine::Current().ForEachObject([&](SceneObject& o) {
            for (const auto& c : o.components()) candidates.emplace_back(c.get());
        });
        for (Animator* a : Engine::Current().FindAll<Animator>(true)) animators.emplace_back(a);
    }
    // 3. Components whose kind name holds a fragment. The registry's names are the full names
    // (there are no namespaces in them), so short and full name are the same text here.
    for (const Ref<Component>& ref : candidates) {
        Component* c = ref.Get();
        if (!c || !InLoadedScene(c->object()) || c->Type().IsA(Transform::StaticType())) continue;
        if (ContainsAny(Normalize(c->Type().name), fragments)) c->SetEnabled(false);
    }
    // 4. Animators, when a fragment is part of the word "animator".
    static const std::string kAnimator = "animator";
    bool animatorsToo = std::any_of(fragments.begin(), fragments.end(),
                                    [](const std::string& f) { return kAnimator.find(f) != std::string::npos; });
    if (!animatorsToo) return;
    for (const Ref<Animator>& ref : animators)
        if (Animator* a = ref.Get(); a && InLoadedScene(a->object())) a->SetEnabled(false);
}

}  // namespace game
