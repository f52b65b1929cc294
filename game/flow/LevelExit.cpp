/*
 * Turns the player's first entry into the trigger into a single scene change through
 * SceneFader::Go.
 */
#include "game/flow/LevelExit.h"

#include "game/flow/SceneFader.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(LevelExit, 0) {
    HOST_FIELD(t, nextSceneName);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, _leaving);
}

void LevelExit::OnCreate() {
    if (nextSceneName.empty()) Log::Warning("[LevelExit] " + Log::Quote(object().name()) + " names no next scene.");
}

void LevelExit::OnTriggerEnter(Collider& other) {
    if (_leaving || nextSceneName.empty() || !other.CompareTag(playerTag)) return;
    // Nothing here sets this back, so an exit that has fired stays spent; with an empty scene name
    // it is never reached.
    _leaving = true;
    SceneFader::Go(nextSceneName);
}

}  // namespace game
