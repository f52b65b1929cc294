/*
 * Checks and deletes the save through one preference key, while both ways of loading it simply
 * report failure.
 */
#include "game/menus/CheckpointLink.h"

#include "host/core/Log.h"
#include "host/data/Prefs.h"

namespace game::checkpoint_link {

namespace {
constexpr const char* kSaveKey = "TQ_LastCheckpoint_v1";
}

bool HasSave() { return host::Prefs::Shared().HasKey(kSaveKey); }

void ClearSave() {
    host::Prefs& prefs = host::Prefs::Shared();
    prefs.DeleteKey(kSaveKey);
    // Saving right after the deletion stores it at once.
    prefs.Save();
}

bool ContinueFromDisk(float, float) {
    host::Log::Warning("[Menu] The checkpoint service is not part of this build.");
    return false;
}

bool ReloadToLastCheckpoint(float, float) { return false; }

}  // namespace game::checkpoint_link
