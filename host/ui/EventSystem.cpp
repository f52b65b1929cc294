/*
 * Turns the mouse and touches into pointer hooks on UI objects. Process updates the layout, then
 * passes each pointer to Handle, which casts into the UI, updates the hover chain and resolves
 * presses, releases and clicks. State kept per pointer id carries the hovered objects and the
 * press targets from one frame to the next. Pointers missing from a frame's input get their exit
 * hooks and are dropped.
 */
#include "host/ui/EventSystem.h"

#include <algorithm>

#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/input/Input.h"
#include "host/ui/UiGraphic.h"

namespace host {

HOST_REGISTER_COMPONENT(EventSystem, 0) {}

namespace {

enum class Hook { Enter, Exit, Down, Up, Click };

bool Handles(const TypeInfo& t, Hook h) {
    switch (h) {
        case Hook::Down: return t.hasPointerDown;
        case Hook::Up: return t.hasPointerUp;
        case Hook::Click: return t.hasPointerClick;
        // Enter and Exit have no flag on the type, so every component counts as handling them.
        default: return true;
    }
}

bool ObjectHandles(const SceneObject& o, Hook h) {
    if (o.destroyPending()) return false;
    for (const auto& c : o.components())
        if (c->isActiveAndEnabled() && Handles(c->Type(), h)) return true;
    return false;
}

// Calls the hook on every live component of the object that handles it. Components are
// collected first: a hook may add or destroy components and objects.
void Deliver(SceneObject* o, Hook h, const PointerEvent& e) {
    if (!o || o->destroyPending()) return;
    // Hooks may lead back into Deliver. Each call uses only the entries from its own `base` on and
    // trims them afterwards, so an outer call's entries stay intact.
    static thread_local std::vector<Ref<Component>> targets;
    const size_t base = targets.size();
    for (const auto& c : o->components())
        if (c->isActiveAndEnabled() && Handles(c->Type(), h)) targets.emplace_back(c.get());
    for (size_t i = base; i < targets.size(); ++i) {
        Component* c = targets[i].Get();
        // Checked again at call time, since an earlier hook may have disabled or destroyed this
        // component or its object.
        if (!c || !c->isActiveAndEnabled() || c->object().destroyPending()) continue;
        switch (h) {
            case Hook::Enter: c->OnPointerEnter(e); break;
            case Hook::Exit: c->OnPointerExit(e); break;
            case Hook::Down: c->OnPointerDown(e); break;
            case Hook::Up: c->OnPointerUp(e); break;
            case Hook::Click: c->OnPointerClick(e); break;
        }
    }
    targets.resize(base);
}

// The nearest object from `o` upwards with a live component handling the hook.
SceneObject* NearestHandler(SceneObject* o, Hook h) {
    for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (ObjectHandles(t->object(), h)) return &t->object();
    return nullptr;
}

}  // namespace

EventSystem* EventSystem::current() {
    EventSystem* found = nullptr;
    Engine::Current().ForEachOfType(StaticType(), false, [&](Component* c) {
        // The first active and enabled one wins; later matches are ignored.
        if (!found && c->isActiveAndEnabled()) found = static_cast<EventSystem*>(c);
    });
    return found;
}

EventSystem& EventSystem::Ensure() {
    // Only an active, enabled event system counts, so a new one is created even when a disabled
    // one exists.
    if (EventSystem* es = current()) return *es;
    SceneObject* o = SceneObject::Create("EventSystem");
    return *o->AddComponent<EventSystem>();
}

void EventSystem::OnEnable() { UiSystem::Get(); }

void EventSystem::OnDisable() {
    // Disabled from inside one of its own hooks: forget the pointers once the step is over.
    if (processing_) clearAfter_ = true;
    else pointers_.clear();
}

void EventSystem::RaycastAll(Vector2 screen, std::vector<UiRaycastHit>& out) const {
    UiSystem::Get().RaycastAll(screen, out);
}

// The result points into the stored state, so it must not be kept after that pointer is dropped.
const PointerEvent* EventSystem::Pointer(int pointerId) const {
    for (const PointerState& s : pointers_)
        if (s.event.pointerId == pointerId) return &s.event;
    return nullptr;
}

SceneObject* EventSystem::HoveredObject(int pointerId) const {
    const PointerEvent* e = Pointer(pointerId);
    return e ? e->hitObject.Get() : nullptr;
}

bool EventSystem::IsPointerOverUi(int pointerId) const { return HoveredObject(pointerId) != nullptr; }

EventSystem::PointerState& EventSystem::StateFor(int pointerId) {
    for (PointerState& s : pointers_)
        if (s.event.pointerId == pointerId) return s;
    PointerState& s = pointers_.emplace_back();
    s.event.pointerId = pointerId;
    return s;
}

void EventSystem::Process(UiSystem& ui) {
    Input& in = Input::Get();
    // Layout comes first so that the ray casts below meet the elements where they stand this
    // frame.
    ui.Layout();
    // Handle holds a reference into pointers_ while hooks run. The flag makes OnDisable postpone
    // its clearing, which would otherwise destroy that state in mid-use.
    processing_ = true;
    for (PointerState& s : pointers_) s.seen = false;

    if (in.pointerPresent()) {
        PointerState& s = StateFor(PointerEvent::kMouse);
        s.seen = true;
        Handle(ui, s, in.pointerPosition(), in.GetButtonDown(0), in.GetButtonUp(0), false);
    }
    for (const Touch& t : in.touches()) {
        if (t.fromPointer) continue;
        PointerState& s = StateFor(t.fingerId);
        s.seen = true;
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        Handle(ui, s, t.position, t.phase == TouchPhase::Began, ended, t.phase == TouchPhase::Canceled);
        // The hover ends with the touch, but the hit object is kept for queries during this frame.
        if (ended) ExitAll(s, false);
    }
    // Pointers no longer present (a touch in the frame after it ended, a mouse that left) leave
    // everything and are dropped. An ended touch stays one frame, so that what it was over can
    // still be asked in the frame of its release.
    for (PointerState& s : pointers_)
        if (!s.seen) ExitAll(s, true);
    std::erase_if(pointers_, [](const PointerState& s) { return !s.seen; });
    processing_ = false;
    if (clearAfter_) {
        clearAfter_ = false;
        pointers_.clear();
    }
}

void EventSystem::Handle(UiSystem& ui, PointerState& s, Vector2 position, bool down, bool up, bool canceled) {
    PointerEvent& e = s.event;
    // Must be taken before the position is overwritten.
    e.delta = position - e.position;
    // A new press has no movement: a fresh touch state would otherwise report the jump from its
    // initial position.
    if (down) e.delta = {};
    e.position = position;
    e.button = 0;
    ui.RaycastLast(position, hits_);
    SceneObject* top = hits_.empty() ? nullptr : hits_.front().object;
    e.hitObject = top;
    e.hitGraphic = hits_.empty() ? nullptr : hits_.front().graphic;
    // Hover is updated before the press, so an object gets its enter hook ahead of its down hook.
    UpdateHover(s, top);

    // Both this block and the release below can run in one call, so a tap that starts and ends in
    // the same frame is still a full press.
    if (down && !e.pressed) {
        e.pressed = true;
        e.pressPosition = position;
        // The two handlers are searched separately and may be different objects: a child can take
        // the down hook while the click goes to an ancestor.
        SceneObject* click = NearestHandler(top, Hook::Click);
        SceneObject* press = NearestHandler(top, Hook::Down);
        s.clickTarget = click;
        // Without a down handler the click handler is recorded as pressed, and it gets the up hook
        // if it handles that.
        e.pressObject = press ? press : click;
        if (press) Deliver(press, Hook::Down, e);
    }
    if (up && e.pressed) {
        e.pressed = false;
        SceneObject* pressObj = e.pressObject.Get();
        Deliver(pressObj, Hook::Up, e);
        SceneObject* click = s.clickTarget.Get();
        // Compares click handlers, not the hit objects: pressing a button's label and releasing
        // over its icon still clicks the button, as both lead up to it. The search runs after the
        // up hook, so a target which that hook disabled gets no click.
        if (!canceled && click && NearestHandler(e.hitObject.Get(), Hook::Click) == click)
            Deliver(click, Hook::Click, e);
        // Cleared last, so that the up and click hooks can still read the pressed object from the
        // event.
        e.pressObject = nullptr;
        s.clickTarget = nullptr;
    }
}

void EventSystem::UpdateHover(PointerState& s, SceneObject* top) {
    chain_.clear();
    // The chain runs from the hit object up to its topmost parent. Moving from child B to child C
    // of the same parent A exits B and enters C; A is in both chains and gets neither hook.
    for (Transform* t = top ? &top->transform() : nullptr; t; t = t->parent()) chain_.emplace_back(&t->object());
    auto contains = [](const std::vector<Ref<SceneObject>>& v, const Ref<SceneObject>& o) {
        return std::find(v.begin(), v.end(), o) != v.end();
    };
    // Exits first, deepest first; then enters, outermost first.
    for (const Ref<SceneObject>& o : s.hoverChain)
        if (o && !contains(chain_, o)) Deliver(o.Get(), Hook::Exit, s.event);
    // Counts down from the end, where the outermost object is; the test before the decrement keeps
    // the unsigned index from wrapping, also for an empty chain.
    for (size_t i = chain_.size(); i-- > 0;)
        if (chain_[i] && !contains(s.hoverChain, chain_[i])) Deliver(chain_[i].Get(), Hook::Enter, s.event);
    // The new chain becomes the pointer's state only after all hooks have run; the old one's
    // storage is left for reuse.
    std::swap(s.hoverChain, chain_);
}

void EventSystem::ExitAll(PointerState& s, bool forgetHit) {
    chain_.clear();
    // The chain is taken out before the hooks run, so a second call finds it empty. An ended touch
    // thus gets its exit hooks once, and the next frame's call only forgets the hit.
    std::swap(chain_, s.hoverChain);
    for (const Ref<SceneObject>& o : chain_)
        if (o) Deliver(o.Get(), Hook::Exit, s.event);
    chain_.clear();
    if (forgetHit) {
        s.event.hitObject = nullptr;
        s.event.hitGraphic = nullptr;
    }
}

}  // namespace host
