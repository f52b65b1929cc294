#include "game/checkpoints/CheckpointService.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/checkpoints/CheckpointRespawnDisabler.h"
#include "game/flow/SceneFader.h"
#include "game/mechanisms/ButtonCage.h"
#include "game/mechanisms/ButtonCar.h"
#include "game/mechanisms/ButtonDoor.h"
#include "host/anim/Animator.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/data/Prefs.h"
#include "host/data/Project.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/RigidBody.h"
#include "host/render/Renderer.h"

namespace game {

using namespace host;

namespace {

Ref<CheckpointService>& InstanceRef() {
    static Ref<CheckpointService> instance;
    return instance;
}

const std::string& SaveKeyText() {
    static const std::string key = CheckpointService::SAVE_KEY;
    return key;
}

// The ray of the placement: from 2 units above the saved point, 14 units down.
constexpr float kRayStartAbove = 2.0f;
// Ground exactly 12 below (at the ray's end) counts; the world's ray test leaves out its end
// point, so the ray reaches a hair further.
constexpr float kRayLength = 14.0f + 1.0e-3f;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// The same bits (so -0 and 0 differ, and a NaN equals itself).
bool Same(float a, float b) {
    uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
bool Same(Vector3 a, Vector3 b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }
bool Same(Quaternion a, Quaternion b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.w, b.w); }

bool InHierarchyOf(const Transform* node, const Transform& root) {
    for (; node; node = node->parent())
        if (node == &root) return true;
    return false;
}

}  // namespace

const std::vector<std::string> CheckpointService::kNames = {"Feather", "Heart", "Backpack"};
Event<> CheckpointService::OnCheckpointRespawned;

HOST_REGISTER_COMPONENT(CheckpointService, 0) {
    HOST_FIELD(t, verbose);
    HOST_FIELD(t, _last);
    HOST_FIELD(t, _hasLast);
    HOST_FIELD(t, _snapshot);
    HOST_FIELD(t, _snapshotFromDisk);
    HOST_FIELD(t, _disabledRenderers);
    HOST_FIELD(t, _disabledBehaviours);
    t.StaticEvent("OnCheckpointRespawned");
    t.Static("kNames", &CheckpointService::kNames);
    t.Static("SAVE_KEY", &SaveKeyText());
    t.Static("_inst", &InstanceRef());
}

std::string FormatPosition(Vector3 p) {
    char text[160];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", p.x, p.y, p.z);
    return text;
}

CheckpointService& CheckpointService::Instance() {
    if (CheckpointService* s = InstanceRef().Get()) return *s;
    SceneObject* o = SceneObject::Create("CheckpointService_DDOL");
    Engine::Current().MarkPersistent(*o);
    auto* s = o->AddComponent<CheckpointService>();
    InstanceRef() = s;
    return *s;
}

// Equal to the bit, so equal exactly when their record texts are equal.
bool CheckpointService::SameInfo(const CheckpointInfo& a, const CheckpointInfo& b) {
    return a.sceneName == b.sceneName && Same(a.worldPosition, b.worldPosition) &&
           Same(a.worldRotation, b.worldRotation) && Same(a.yOverride, b.yOverride);
}

bool CheckpointService::SameItems(const std::vector<AttachState>& a, const std::vector<AttachState>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const AttachState& x = a[i];
        const AttachState& y = b[i];
        if (x.name != y.name || x.path != y.path || x.active != y.active || !Same(x.localPos, y.localPos) ||
            !Same(x.localRot, y.localRot) || !Same(x.localScale, y.localScale))
            return false;
    }
    return true;
}

CheckpointService* CheckpointService::Existing() { return InstanceRef().Get(); }

void CheckpointService::OnDestroy() { Unsubscribe(); }

// ---- saving -------------------------------------------------------------------------------------

bool CheckpointService::SetLastCheckpoint(const CheckpointInfo& info) {
    _last = info;
    _hasLast = true;
    if (!SaveLastToDisk(info)) return false;
    if (verbose) Log::Info("[CheckpointService] Saved last checkpoint to disk.");
    return true;
}

bool CheckpointService::SaveLastToDisk(const CheckpointInfo& info) {
    // 1. The carried items as they are now (written over the list's own storage: this runs on
    // every physics step while the player stands in a checkpoint).
    if (Transform* root = FindPlayerRoot()) {
        FillAttachments(*root, 0);
    } else {
        _snapshot.clear();
    }

    // 2.-3. The record, into the store and at once to its file, unless the file already holds
    // this very record.
    Prefs& prefs = Prefs::Shared();
    if (_hasWritten && prefs.file() == _writtenFile && prefs.HasKey(SAVE_KEY) && SameInfo(info, _writtenInfo) &&
        SameItems(_snapshot, _writtenItems))
        return true;
    std::string text = WriteSaveRecord(ToDTO(info, _snapshot));
    if (_hasWritten && prefs.file() == _writtenFile && prefs.GetString(SAVE_KEY) == text) return true;
    prefs.SetString(SAVE_KEY, std::move(text));
    _hasWritten = prefs.Save();
    if (_hasWritten) {
        _writtenFile = prefs.file();
        _writtenInfo = info;
        _writtenItems = _snapshot;
    }
    return _hasWritten;
}

bool CheckpointService::TryLoadFromDisk(CheckpointInfo& info) {
    // 1. Nothing yet.
    info = CheckpointInfo{};
    _snapshotFromDisk.clear();
    // 2. No key, an empty string, or text that is not a record this game writes.
    Prefs& prefs = Prefs::Shared();
    if (!prefs.HasKey(SAVE_KEY)) return false;
    std::string text = prefs.GetString(SAVE_KEY);
    if (text.empty()) return false;
    SaveDTO dto;
    if (!ReadSaveRecord(text, dto)) return false;
    // A scene the game cannot load (not one of the build list: another version's scene, or a
    // made-up name) makes the record no save, like any other record this game did not write.
    Project::EnsureLoaded();
    if (!dto.scene.empty() && Project::BuildIndexOf(dto.scene) < 0) return false;
    // 3. The checkpoint.
    info.sceneName = dto.scene;
    info.worldPosition = {dto.px, dto.py, dto.pz};
    info.worldRotation = {dto.rx, dto.ry, dto.rz, dto.rw};
    info.yOverride = dto.yOverride;
    // 4. The carried items, for a scene that is named.
    if (!dto.attaches.empty() && !dto.scene.empty()) {
        _snapshotFromDisk.reserve(dto.attaches.size());
        for (const AttachDTO& a : dto.attaches) _snapshotFromDisk.push_back(FromDTO(a));
    }
    // 5. Usable when it names its scene.
    return !info.sceneName.empty();
}

bool CheckpointService::HasSave() const { return Prefs::Shared().HasKey(SAVE_KEY); }

void CheckpointService::ClearSave() {
    Prefs& prefs = Prefs::Shared();
    if (prefs.HasKey(SAVE_KEY)) {
        prefs.DeleteKey(SAVE_KEY);
        // Written at once, so a new game's cleared record cannot come back after a crash.
        prefs.Save();
    }
    _hasWritten = false;
    if (verbose) Log::Info("[CheckpointService] Cleared saved checkpoint.");
    _snapshotFromDisk.clear();
}

// ---- returning ----------------------------------------------------------------------------------

bool CheckpointService::ContinueFromDisk(float sceneFade, float musicFade) {
    // 1. The record.
    CheckpointInfo loaded;
    if (!TryLoadFromDisk(loaded)) {
        if (verbose) Log::Warning("[CheckpointService] No saved checkpoint on disk.");
        return false;
    }
    // 2. It becomes the last checkpoint.
    _last = loaded;
    _hasLast = true;
    // 3. Its carried items are restored by the return.
    if (!_snapshotFromDisk.empty()) {
        _snapshot = _snapshotFromDisk;
        if (verbose)
            Log::Info("[CheckpointService] Prime " + std::to_string(_snapshot.size()) + " attachments for continue.");
    }
    // 4. The return.
    return ReloadToLastCheckpoint(sceneFade, musicFade);
}

bool CheckpointService::ReloadToLastCheckpoint(float sceneFade, float musicFade) {
    // 1. Nothing to return to.
    if (!_hasLast) {
        if (verbose) Log::Warning("[CheckpointService] No checkpoint.");
        return false;
    }
    // 2. The carried items to restore: from the record, else as the player carries them now.
    if (_snapshot.empty()) {
        if (!_snapshotFromDisk.empty()) {
            _snapshot = _snapshotFromDisk;
            if (verbose)
                Log::Info("[CheckpointService] Loaded " + std::to_string(_snapshot.size()) +
                          " attachment snapshots from disk.");
        } else if (Transform* root = FindPlayerRoot()) {
            SnapshotAttachments(*root);
        }
    }
    // 3. Placement once the scene has loaded.
    Subscribe();
    // 4.-5. The fader, with this return's fades (they stay for later transitions).
    SceneFader* fader = SceneFader::Ensure();
    fader->fadeOutSeconds = std::max(sceneFade, 0.01f);
    fader->fadeInSeconds = std::max(sceneFade, 0.01f);
    fader->syncBGM = true;
    fader->bgmFadeInSeconds = std::max(musicFade, 0.01f);
    // 6. Out, load alone, in.
    SceneFader::Go(_last.sceneName, nullptr);
    return true;
}

void CheckpointService::Subscribe() {
    Unsubscribe();
    Ref<CheckpointService> self(this);
    _sceneLoadedListener = Engine::Current().sceneLoaded.Add(
        [self](Scene& scene, LoadMode mode) {
            if (CheckpointService* s = self.Get()) s->OnSceneLoaded(scene, mode);
        },
        this);
}

void CheckpointService::Unsubscribe() {
    if (_sceneLoadedListener == 0 || !Engine::Exists()) return;
    Engine::Current().sceneLoaded.Remove(_sceneLoadedListener);
    _sceneLoadedListener = 0;
}

void CheckpointService::OnSceneLoaded(Scene& scene, LoadMode) {
    // 1. Once per return.
    Unsubscribe();
    // 2. Only in the checkpoint's own scene.
    if (!_hasLast || scene.name() != _last.sceneName) {
        _snapshot.clear();
        if (verbose) Log::Warning("[CheckpointService] Scene mismatch, skip.");
        return;
    }
    // 3. The player.
    Transform* root = FindPlayerRoot();
    if (!root) {
        _snapshot.clear();
        Log::Warning("[CheckpointService] Player not found.");
        return;
    }
    // 4.-6. Hidden, placed, cameras snapped.
    HideVisuals(*root);
    PlacePlayerSafely(*root, _last);
    TrySnapVirtualCameras(root);
    // 7. The carried items.
    if (!_snapshot.empty()) RestoreAttachments(*root, _snapshot);
    _snapshot.clear();
    // 8. What the scene switches off again after every return.
    for (CheckpointRespawnDisabler* d : FindAll<CheckpointRespawnDisabler>(true)) {
        if (!d) continue;
        Ref<CheckpointRespawnDisabler> keep(d);
        d->DisableObjectsByNameContains();
        if (keep.Get()) d->DisableBehavioursByName();
    }
    // 9.-10. The controller settles; the visuals show again.
    if (auto* cc = root->object().GetComponent<CharacterController>()) cc->Move(Vector3{});
    ShowVisuals();
    // 11. The mechanisms as the scene starts them.
    for (ButtonCage* c : FindAll<ButtonCage>(true)) c->ResetSceneLike(true, 0.2f);
    for (ButtonCar* c : FindAll<ButtonCar>(true)) c->ResetSceneLike(false);
    for (ButtonDoor* d : FindAll<ButtonDoor>(true)) d->ResetSceneLike(true, 0.2f);
    // 12. Done.
    if (!OnCheckpointRespawned.Empty()) OnCheckpointRespawned.Raise();
}

// ---- placing ------------------------------------------------------------------------------------

void CheckpointService::PlacePlayerSafely(Transform& player, const CheckpointInfo& cp) {
    // 1. The player's movers and its first collider.
    SceneObject& o = player.object();
    auto* cc = o.GetComponent<CharacterController>();
    auto* rb = o.GetComponent<RigidBody>();
    auto* col = o.GetComponentInChildren<Collider>(true);
    // 2.-3. Held still while it moves.
    bool wasKinematic = false;
    if (rb) {
        wasKinematic = rb->isKinematic();
        rb->SetKinematic(true);
        rb->SetVelocity(Vector3{});
        rb->SetAngularVelocity(Vector3{});
    }
    bool ccWasEnabled = false;
    if (cc) {
        ccWasEnabled = cc->enabled();
        cc->SetEnabled(false);
    }
    // 4. The height: the override, else the ground below (the player's own colliders do not
    // count as ground), else the saved height.
    float x = cp.worldPosition.x, z = cp.worldPosition.z;
    float y = cp.worldPosition.y;
    if (cp.yOverride != 0.0f) {
        y = cp.yOverride;
    } else {
        Vector3 from{x, cp.worldPosition.y + kRayStartAbove, z};
        for (const RaycastHit& hit :
             Physics::RaycastAll(from, Vector3::Down(), kRayLength, LayerMask::All(), QueryTriggers::Ignore)) {
            if (hit.collider && InHierarchyOf(&hit.collider->transform(), player)) continue;
            float h = hit.point.y;
            float c = Physics::DefaultContactOffset();
            const Collider* shape = cc ? static_cast<const Collider*>(cc) : col;
            if (shape) {
                Bounds b = shape->bounds();
                y = h + c + b.extents.y - (b.center.y - player.position().y);
            } else {
                y = h + c;
            }
            break;
        }
    }
    // 5. There, in one step, and into the physics world at once.
    Vector3 target{x, y, z};
    player.SetPositionAndRotation(target, cp.worldRotation);
    Physics::SyncTransforms();
    // 6.-7. As it was, standing still.
    if (cc) cc->SetEnabled(ccWasEnabled);
    if (rb) {
        rb->SetKinematic(wasKinematic);
        rb->SetVelocity(Vector3{});
        rb->SetAngularVelocity(Vector3{});
    }
    if (cc) cc->Move(Vector3{});
    // 8.
    if (verbose) Log::Info("[CheckpointService] Warp -> " + FormatPosition(player.position()));
}

void CheckpointService::TrySnapVirtualCameras(Transform*) {
    const TypeInfo* type = Engine::FindType(kVirtualCameraBaseType);
    if (!type) return;  // no virtual cameras in this game
    Engine::Current().ForEachOfType(*type, true, [](Component* c) {
        for (const FieldInfo* f : c->Type().AllFields())
            if (f->name == "previousStateIsValid" && f->type->kind == FieldKind::Bool)
                *static_cast<bool*>(f->Address(c)) = false;
    });
}

// ---- hiding during the warp ---------------------------------------------------------------------

void CheckpointService::HideVisuals(Transform& root) {
    _disabledRenderers.clear();
    _disabledBehaviours.clear();
    for (Renderer* r : root.object().GetComponentsInChildren<Renderer>(true)) {
        if (!r->enabled()) continue;
        r->SetEnabled(false);
        _disabledRenderers.emplace_back(r);
    }
    for (Animator* a : root.object().GetComponentsInChildren<Animator>(true)) {
        if (!a->enabled()) continue;
        a->SetEnabled(false);
        _disabledBehaviours.emplace_back(a);
    }
}

void CheckpointService::ShowVisuals() {
    for (const Ref<Renderer>& r : _disabledRenderers)
        if (Renderer* live = r.Get()) live->SetEnabled(true);
    for (const Ref<Animator>& a : _disabledBehaviours)
        if (Animator* live = a.Get()) live->SetEnabled(true);
    _disabledRenderers.clear();
    _disabledBehaviours.clear();
}

// ---- carried items ------------------------------------------------------------------------------

void CheckpointService::SnapshotAttachments(Transform& root) { FillAttachments(root, _snapshot.size()); }

void CheckpointService::FillAttachments(Transform& root, size_t from) {
    // The entries from `from` on are written over in place (their strings keep their storage);
    // the list ends after the last item found.
    size_t at = from;
    for (const std::string& name : kNames) {
        Transform* node = FindChildByNameRecursive(root, name);
        if (!node) continue;
        if (at == _snapshot.size()) _snapshot.emplace_back();
        AttachState& s = _snapshot[at++];
        s.name.assign(node->object().name());
        WritePath(root, *node, s.path);
        s.active = node->object().activeSelf();
        s.localPos = node->localPosition();
        s.localRot = node->localRotation();
        s.localScale = node->localScale();
    }
    _snapshot.resize(at);
    if (verbose) Log::Info("[CheckpointService] Snapshot " + std::to_string(_snapshot.size()) + " attachments.");
}

void CheckpointService::RestoreAttachments(Transform& root, const std::vector<AttachState>& list) {
    size_t restored = 0;
    for (const AttachState& entry : list) {
        Transform* node = FindChildByPath(root, entry.path);
        if (!node) node = FindChildByNameRecursive(root, entry.name);
        if (!node) continue;
        node->object().SetActive(entry.active);
        node->SetLocalPosition(entry.localPos);
        node->SetLocalRotation(entry.localRot);
        node->SetLocalScale(entry.localScale);
        ++restored;
    }
    if (verbose)
        Log::Info("[CheckpointService] Restored " + std::to_string(restored) + "/" + std::to_string(list.size()) +
                  " attachments.");
}

// ---- look-ups -----------------------------------------------------------------------------------

Transform* CheckpointService::FindPlayerRoot() {
    Engine& e = Engine::Current();
    if (SceneObject* tagged = e.FindWithTag("Player")) return &tagged->transform();
    if (auto* cc = e.FindFirst<CharacterController>(true)) return &cc->transform();
    if (auto* rb = e.FindFirst<RigidBody>(true)) return &rb->transform();
    return nullptr;
}

Transform* CheckpointService::FindChildByNameRecursive(Transform& root, std::string_view name) {
    // Depth first with an explicit stack: children pushed in index order, so the last child is
    // looked at first. The stack keeps its storage between calls.
    static thread_local std::vector<Transform*> stack;
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        Transform* node = stack.back();
        stack.pop_back();
        if (EqualsIgnoreCase(node->object().name(), name)) return node;
        for (Transform* child : node->children()) stack.push_back(child);
    }
    return nullptr;
}

std::string CheckpointService::GetPath(const Transform& root, const Transform& node) {
    std::string path;
    WritePath(root, node, path);
    return path;
}

void CheckpointService::WritePath(const Transform& root, const Transform& node, std::string& out) {
    // The names from `node` up to (not including) `root`, then joined top down.
    static thread_local std::vector<const std::string*> names;
    names.clear();
    for (const Transform* t = &node; t && t != &root; t = t->parent()) names.push_back(&t->object().name());
    out.clear();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) out += '/';
        out += **it;
    }
}

Transform* CheckpointService::FindChildByPath(Transform& root, std::string_view path) {
    if (path.empty()) return nullptr;
    Transform* current = &root;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view segment = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        Transform* next = nullptr;
        for (Transform* child : current->children())
            if (child->object().name() == segment) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) return current;
        start = slash + 1;
    }
}

}  // namespace game
