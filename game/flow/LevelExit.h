// The way out of a level: when the player enters the trigger volume on this object, the scene
// fader takes the game to `nextSceneName`. It goes once; walking back and forth in the volume
// during the transition starts nothing more.
#pragma once

#include <string>

#include "host/core/Component.h"

namespace game {

class LevelExit : public host::Component {
    HOST_COMPONENT(LevelExit, host::Component)

    std::string nextSceneName;
    std::string playerTag = "Player";

    bool leaving() const { return _leaving; }

    void OnCreate() override;
    void OnTriggerEnter(host::Collider& other) override;

private:
    bool _leaving = false;
};

}  // namespace game
