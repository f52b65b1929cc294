// The four ability buttons: each switches its ability on or off and lights its marker.
#pragma once

#include "host/core/Component.h"

namespace game {

enum class PlayerState : int32_t;

class PlayerAbilityToggle : public host::Component {
    HOST_COMPONENT(PlayerAbilityToggle, host::Component)

    host::Ref<host::SceneObject> airplaneLight;
    host::Ref<host::SceneObject> springLight;
    host::Ref<host::SceneObject> scissorLight;
    host::Ref<host::SceneObject> threadLight;

    void UseAirplane();
    void UseSpring();
    void UseScissor();
    void UseThread();

private:
    void Use(PlayerState state, host::Ref<host::SceneObject>& marker);
};

}  // namespace game
