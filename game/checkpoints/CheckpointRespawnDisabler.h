// What a scene switches off again after every return to a checkpoint: scene objects whose
// names contain one of `objectNames` (ignoring case) are deactivated, and components whose kind
// name contains one of `behaviourClassNames` (blanks and underscores removed, lower case) are
// disabled. Components are looked for in the player's hierarchy when there is a player, else
// everywhere; animators also go when a fragment is part of the word "animator".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/Component.h"

namespace game {

class CheckpointRespawnDisabler : public host::Component {
    HOST_COMPONENT(CheckpointRespawnDisabler, host::Component)

    std::vector<std::string> objectNames;
    std::vector<std::string> behaviourClassNames;

    // Both passes, objects first.
    void Apply();
    void DisableObjectsByNameContains();
    void DisableBehavioursByName();

    // `s` without white space and underscores, in lower case.
    static std::string Normalize(std::string_view s);
};

}  // namespace game
