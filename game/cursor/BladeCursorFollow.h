// Moves a world object (the scissor blade used with the mouse) under the pointer, on a plane of
// fixed depth, while the cursor's scissor mode is active. It runs after every other component's
// late step, so the blade lands where the pointer is in the frame that is drawn.
//
// A cut is a stroke: the frames in a row in which the blade follows a finger or a held button.
// Within a stroke the blade's slicing part cuts along the whole way from the last frame's place
// to this one (`SliceBlade::SliceAlong`), so a swipe cuts whatever it crossed at any speed; a new
// stroke starts where the finger lands, cutting nothing on the way there.
//
// The blade's picture (`look`) shows only while it follows, and the cursor manager's pointer is
// hidden for those frames, so one pair of scissors is on screen: the blade under the finger while
// cutting, the pointer's scissor look otherwise. No blade is left standing where a cut ended.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/render/Camera.h"
#include "host/render/SpriteRenderer.h"

namespace game {

class BladeCursorFollow : public host::Component {
    HOST_COMPONENT(BladeCursorFollow, host::Component)

    host::Ref<host::Camera> cam;         // the main camera when empty
    host::Ref<host::Transform> planeRef;  // when set, the plane lies at this transform's depth
    float targetZ = 0.0f;                 // the plane's depth without planeRef (the blade's own on creation)
    bool requireScissorMode = true;
    bool scissorActiveFallback = true;    // what counts as active without a cursor manager
    float maxRayDistance = 500.0f;
    host::Ref<host::SpriteRenderer> look;  // the blade's picture; shown only while it follows

    // The first touch while it is down this frame (began, moved or still), else the pointer
    // while the primary button is held; false when neither.
    bool TryGetScreenPosition(host::Vector2& screen) const;
    // The same, with what gives the point (the touch's finger id, or kPointerSource for the
    // button) and whether the touch or the press began this frame.
    bool TryGetStrokePoint(host::Vector2& screen, int& source, bool& began) const;
    static constexpr int kPointerSource = -1000001;  // outside the range of finger ids

    void OnCreate() override;
    void OnLateFrame() override;
    void OnDisable() override;

private:
    // Moves the blade to the point under the finger or held button; false when it does not
    // follow this frame.
    bool Follow();
    void ShowLook(bool show);
    float BladeRadius() const;

    host::Ref<host::Camera> _cam;
    bool _stroking = false;       // the blade followed last frame
    host::Vector3 _strokeFrom;    // where it was put last frame
    int _strokeSource = 0;        // the finger (or the button) of the stroke
};

}  // namespace game
