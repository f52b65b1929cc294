// The checkpoint service: the one persistent object that remembers the last checkpoint the
// player touched, keeps it as one JSON record in the preferences store under
// "TQ_LastCheckpoint_v1", and brings the player back to it.
//
// It comes into being only through `Instance()`, as "CheckpointService_DDOL" in the persistent
// scene. A return to the checkpoint (a reload volume, the pause menu, the start menu's continue)
// reloads the checkpoint's scene through the scene fader; when that scene has loaded, and while
// the overlay is still dark:
//   1. the player's renderers and animators are hidden;
//   2. the player is placed on the ground below the saved point (or at the saved height);
//   3. the virtual cameras are snapped (none in this game: the look-up finds no type);
//   4. the carried items ("Feather", "Heart", "Backpack") get back their saved state;
//   5. the scene's respawn disablers run, the controller is moved by nothing, the visuals show;
//   6. every cage, car and door is reset, and `OnCheckpointRespawned` is raised.
//
// Saving happens on every physics step while the player stands in a checkpoint volume; the
// preferences file is written only when the record's text differs from what it already holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/checkpoints/SaveRecord.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Scene.h"

namespace host {
class Animator;
class Renderer;
class Transform;
}  // namespace host

namespace game {

// A position as the log lines show it: "(x, y, z)" with three decimals.
std::string FormatPosition(host::Vector3 p);

class CheckpointService : public host::Component {
    HOST_COMPONENT(CheckpointService, host::Component)

    static constexpr const char* SAVE_KEY = "TQ_LastCheckpoint_v1";
    // Names of the carried items, looked for in this order.
    static const std::vector<std::string> kNames;
    // Raised after each completed return to the checkpoint.
    static host::Event<> OnCheckpointRespawned;

    // The service, made on first use.
    static CheckpointService& Instance();
    // The service if it was made and still exists, else null.
    static CheckpointService* Existing();

    bool verbose = true;

    // Remembers the checkpoint and saves it; false when the record could not be written (the
    // store has said why, once; the file keeps the previous record).
    bool SetLastCheckpoint(const CheckpointInfo& info);
    bool ReloadToLastCheckpoint(float sceneFade, float musicFade);
    bool ContinueFromDisk(float sceneFade, float musicFade);
    bool HasSave() const;
    void ClearSave();

    // Run-time state, for the start menu, tests and the state dump.
    bool hasLast() const { return _hasLast; }
    const CheckpointInfo& last() const { return _last; }
    const std::vector<AttachState>& snapshot() const { return _snapshot; }
    const std::vector<AttachState>& snapshotFromDisk() const { return _snapshotFromDisk; }

    // ---- the steps, open for tests ----
    // True when the file holds the record afterwards.
    bool SaveLastToDisk(const CheckpointInfo& info);
    // Fills `info` from the saved record; false when there is no usable one.
    bool TryLoadFromDisk(CheckpointInfo& info);
    void OnSceneLoaded(host::Scene& scene, host::LoadMode mode);
    void PlacePlayerSafely(host::Transform& player, const CheckpointInfo& cp);
    void TrySnapVirtualCameras(host::Transform* target);
    void HideVisuals(host::Transform& root);
    void ShowVisuals();
    void SnapshotAttachments(host::Transform& root);
    void RestoreAttachments(host::Transform& root, const std::vector<AttachState>& list);

    static host::Transform* FindPlayerRoot();
    static host::Transform* FindChildByNameRecursive(host::Transform& root, std::string_view name);
    static std::string GetPath(const host::Transform& root, const host::Transform& node);
    static host::Transform* FindChildByPath(host::Transform& root, std::string_view path);

    // The type name the virtual cameras' base type would be registered under.
    static constexpr const char* kVirtualCameraBaseType = "VirtualCameraBase";

    void OnDestroy() override;

private:
    void Subscribe();
    void Unsubscribe();
    // The carried items into `_snapshot` from index `from` on, reusing its entries.
    void FillAttachments(host::Transform& root, size_t from);
    static void WritePath(const host::Transform& root, const host::Transform& node, std::string& out);
    static bool SameInfo(const CheckpointInfo& a, const CheckpointInfo& b);
    static bool SameItems(const std::vector<AttachState>& a, const std::vector<AttachState>& b);

    CheckpointInfo _last;
    bool _hasLast = false;
    std::vector<AttachState> _snapshot;
    std::vector<AttachState> _snapshotFromDisk;  // empty: none
    std::vector<host::Ref<host::Renderer>> _disabledRenderers;
    std::vector<host::Ref<host::Animator>> _disabledBehaviours;
    host::ListenerId _sceneLoadedListener = 0;
    // The record last written to the preferences file, and that file: a save of the same record
    // to the same file is neither written nor even turned into text again.
    bool _hasWritten = false;
    std::string _writtenFile;
    CheckpointInfo _writtenInfo;
    std::vector<AttachState> _writtenItems;
};

}  // namespace game
