// The menus' way to the saved game: whether a save exists, deleting it, continuing from it and
// going back to the last checkpoint, all through the checkpoint service (made on first use).
#pragma once

namespace game::checkpoint_link {

bool HasSave();
void ClearSave();
// False when the save cannot be used (the service has said why).
bool ContinueFromDisk(float sceneFade, float musicFade);
// False when no checkpoint is known.
bool ReloadToLastCheckpoint(float sceneFade, float musicFade);

}  // namespace game::checkpoint_link
