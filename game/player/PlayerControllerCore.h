// What both player controllers are: the touch controller (PlayerController) and the keyboard-
// and-mouse one (PlayerController2) walk, jump and ride wood with the same settings, and aim and
// throw paper airplanes and place and bounce on springs with the same steps, written here once.
// Where the two differ, the controller says how: by the arguments it passes (what the player did
// this frame, whether the character turns towards the aim), by the style it is made with (its aim
// line, its airplane's lifetime, the depth of its springs), by the sounds it plays and by what it
// remembers of the wood it rides.
//
// This is no component of its own: each controller registers the fields under their own names,
// so scenes, state dumps and other components reach them on the controller as before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Layers.h"
#include "host/data/Template.h"
#include "host/physics/PhysicsTypes.h"
#include "host/render/LineRenderer.h"
#include "host/render/Material.h"

namespace host {
class Animator;
class RigidBody;
}  // namespace host

namespace game {

enum class PlayerState : int32_t { Normal = 0, PaperAirplane = 1, Spring = 2, Scissor = 3, Thread = 4 };

class PlayerControllerCore : public host::Component {
public:
    // ---- player attributes ----
    float moveSpeed = 3.0f;
    float jumpForce = 4.0f;
    float springMultiplier = 1.5f;
    host::Ref<host::Transform> groundCheckTransform;
    float groundCheckRadius = 0.1f;
    host::LayerMask groundLayer;

    // ---- mechanics ----
    std::shared_ptr<host::Template> paperAirplanePrefab;
    float throwSpeed = 0.5f;
    float throwCooldown = 0.5f;
    std::shared_ptr<host::Template> springPrefab;
    host::Ref<host::Transform> springIndicator;

    // ---- aim line ----
    host::Ref<host::LineRenderer> lr;
    std::shared_ptr<host::Material> customLineMaterial;

    // ---- moving wood ----
    std::string woodTag = "FloatingWood";

    // Registers the settings above, moveSpeed to customLineMaterial, in their order, for a
    // controller's registration to go on from (woodTag's place differs between the two).
    template <typename T>
    static void DescribeSettings(host::TypeBuilder<T>& t) {
        HOST_FIELD(t, moveSpeed);
        HOST_FIELD(t, jumpForce);
        HOST_FIELD(t, springMultiplier);
        HOST_FIELD(t, groundCheckTransform);
        HOST_FIELD(t, groundCheckRadius);
        HOST_FIELD(t, groundLayer);
        HOST_FIELD(t, paperAirplanePrefab);
        HOST_FIELD(t, throwSpeed);
        HOST_FIELD(t, throwCooldown);
        HOST_FIELD(t, springPrefab);
        HOST_FIELD(t, springIndicator);
        HOST_FIELD(t, lr);
        HOST_FIELD(t, customLineMaterial);
    }

    // Contacts: a collider tagged "Spring" bounces the character; contacts with wood tagged
    // woodTag are counted, the first one starts the ride and the end of the last one ends it.
    void OnContactStart(const host::Contact& c) override;
    void OnContactStay(const host::Contact& c) override;
    void OnContactEnd(const host::Contact& c) override;

protected:
    // How a controller's aim line, throw and springs differ from the other's; the defaults are the
    // touch controller's.
    struct Style {
        // The aim line made when the scene gives none: a child of the character or a free
        // object, its width, whether the custom material (when set) is used from the start
        // (otherwise the platform's default sprite material is), and whether its texture is
        // tiled from the start.
        bool lineIsChild = true;
        float lineWidth = 0.2f;
        bool lineStartsWithCustomMaterial = true;
        bool lineStartsTiled = true;
        // Every valid aim widens the line to 0.2 and tiles its texture.
        bool widenLineOnAim = false;
        // Seconds a thrown airplane lives.
        float airplaneLifetime = 1.5f;
        // Springs stand at the character's depth, or at depth 0.
        bool springAtCharacterDepth = true;
    };
    enum class AbilitySound { Throw, SpringBounce };

    explicit PlayerControllerCore(const Style& style) : style_(style) {}

    // The sound of a throw or of a bounce on a spring; silent unless the controller plays one.
    virtual void PlayAbilitySound(AbilitySound) {}
    // The ride on `wood` has begun (currentWood is set): what the controller remembers of it.
    virtual void RideStarted(host::Transform& wood) = 0;
    // The ride has ended (currentWood is empty).
    virtual void RideEnded() {}

    // isGrounded from an overlap of the ground-check sphere with groundLayer, trigger volumes
    // included; without a check point the last result stands.
    void GroundTest();
    // Before the first frame, once the animator is known: the ground test, and the animator's
    // "isJumping" from it with no "Throw" pending.
    void TakeFirstPose();
    // +1 when the character faces right (non-negative x scale), -1 when it faces left.
    float FacingSign() const;
    // The root a contact's wood is recognised by: its body, else the collider's attached body,
    // else the collider's root.
    host::Transform* WoodRoot(const host::Contact& c) const;

    // ---- aim line and throw ----
    // A new aim line "DirectionLine" in the controller's style, yellow, disabled, both ends at the
    // character; it becomes `lr`.
    void MakeAimLine();
    // Both ends of the aim line at the character.
    void CollapseAimLine();
    void HideAimLine();
    // Places the aim line along dirToMouse for this frame and tells whether the aim is valid: on
    // the ground and within 60 degrees of the facing (otherwise the line is collapsed). With
    // `turnTowardsAim` the character first turns to the side it aims at.
    bool PlaceAimLine(host::LineRenderer& line, bool turnTowardsAim);
    // The cooldown since the last throw has passed.
    bool ThrowCooledDown() const;
    // Throws an airplane along dirToMouse: the "Throw" animation, the character stops for the
    // throw's duration, the previous airplane goes and the new one lives for the style's lifetime.
    void ThrowAirplane();

    // ---- springs ----
    // The spring step of the frame: in the Spring state, on the ground and not standing on a
    // spring, the indicator shows where a spring would stand and `place` puts one there (the old
    // one goes); otherwise the indicator is hidden.
    void HandleSpring(bool place);
    // The bounce on a spring the character lands on, and the second push 0.1 s later.
    void SpringBounce(const host::Contact& c);

    std::vector<host::Collider*> overlapScratch_;

    // ---- run-time state ----
    PlayerState playerState = PlayerState::Normal;
    float moveInput = 0.0f;
    bool isGrounded = false;
    bool isJumpPressed = false;
    bool hasStarted = false;
    bool isThrowing = false;
    float lastThrowTime = -999.0f;
    host::Ref<host::SceneObject> springInWorld;
    host::Ref<host::SceneObject> currentAirplane;
    host::Vector2 dirToMouse;
    host::Ref<host::RigidBody> rb;
    host::Ref<host::Animator> animator;
    host::Ref<host::Transform> currentWood;
    int woodContacts = 0;

private:
    void StartRiding(host::Transform& wood);
    host::Routine ResumeMoveAfterThrow();
    host::Routine SpringJumpDelay();

    Style style_;
};

}  // namespace game

HOST_ENUM(game::PlayerState, "PlayerState", {"Normal", 0}, {"PaperAirplane", 1}, {"Spring", 2}, {"Scissor", 3},
          {"Thread", 4})
