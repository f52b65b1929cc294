// The keyboard-and-mouse variant of the player character, with two abilities only: paper
// airplanes and springs. Tab cycles Normal -> PaperAirplane -> Spring -> Normal, the
// "Horizontal" axis walks, Space jumps, the mouse aims and the primary button throws or places.
// No other component looks for it: a scene that uses it has no scissors, threads, locks, sounds
// or cursor coupling. Otherwise it works as PlayerController does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/player/PlayerController.h"
#include "host/core/Component.h"
#include "host/core/Layers.h"
#include "host/data/Template.h"
#include "host/render/LineRenderer.h"
#include "host/render/Material.h"

namespace host {
class Animator;
class RigidBody;
}  // namespace host

namespace game {

class PlayerController2 : public host::Component {
    HOST_COMPONENT(PlayerController2, host::Component)

    float moveSpeed = 3.0f;
    float jumpForce = 4.0f;
    float springMultiplier = 1.5f;
    host::Ref<host::Transform> groundCheckTransform;
    float groundCheckRadius = 0.1f;
    host::LayerMask groundLayer;
    std::shared_ptr<host::Template> paperAirplanePrefab;
    float throwSpeed = 0.5f;
    float throwCooldown = 0.5f;
    std::shared_ptr<host::Template> springPrefab;
    host::Ref<host::Transform> springIndicator;
    host::Ref<host::LineRenderer> lr;
    std::shared_ptr<host::Material> customLineMaterial;
    std::string woodTag = "FloatingWood";

    void OnCreate() override;
    void OnBeforeFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnContactStart(const host::Contact& c) override;
    void OnContactStay(const host::Contact& c) override;
    void OnContactEnd(const host::Contact& c) override;

private:
    void GroundTest();
    void CreateAimLine();
    void HideAimLine();
    void CollapseAimLine();
    void HandlePaperAirplane();
    void HandleSpring();
    void ThrowAirplane();
    host::Transform* WoodRoot(const host::Contact& c) const;
    float FacingSign() const;
    host::Routine ResumeMoveAfterThrow();
    host::Routine SpringJumpDelay();

    std::vector<host::Collider*> overlapScratch_;

    PlayerState playerState = PlayerState::Normal;
    float moveInput = 0.0f;
    host::Ref<host::RigidBody> rb;
    host::Ref<host::Animator> animator;
    host::Ref<host::SceneObject> springInWorld;
    host::Ref<host::SceneObject> currentAirplane;
    bool hasStarted = false;
    float lastThrowTime = -999.0f;
    bool isThrowing = false;
    bool isGrounded = false;
    bool isJumpPressed = false;
    host::Ref<host::Transform> currentWood;
    host::Vector3 woodPrevPos;
    int woodContacts = 0;
    host::Vector2 dirToMouse;
};

}  // namespace game
