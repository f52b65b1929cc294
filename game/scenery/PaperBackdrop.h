// Paper scenery behind a level: strips of cut-paper hills, trees and clouds standing at several
// depths behind the play plane (z = 0). The levels' cameras look through a perspective lens, so
// a strip that stands farther back slides past more slowly as the camera follows the player:
// the parallax comes from the depth itself, and nothing moves the strips at run time.
//
// Each layer repeats one sprite side by side along the level's span `fromX`..`toX`, widened on
// both sides by what the camera can see at that depth (for pictures up to `widestAspect` wide),
// every other tile mirrored so that neighbouring edges meet. The layers are built once, before
// the first frame, as child objects of this one; their tint carries the level's mood.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Reflection.h"

namespace host {
class Sprite;
}

namespace game {

struct BackdropLayer {
    std::shared_ptr<host::Sprite> sprite;
    float depth = 10.0f;        // how far behind the play plane the strip stands
    float scale = 1.0f;         // of the sprite (its pixels at its own pixels-per-unit)
    float y = 0.0f;             // world height of the tiles' centres
    host::Color color = host::Color::White();
    int sortingOrder = -10;     // below the level's own sprites (0 and up)
};

class PaperBackdrop : public host::Component {
    HOST_COMPONENT(PaperBackdrop, host::Component)

    float fromX = 0.0f;  // the stretch of the level (world x) the player can walk
    float toX = 0.0f;
    float widestAspect = 2.5f;  // the widest picture (width / height) the strips must fill
    std::vector<BackdropLayer> layers;

    void OnBeforeFirstFrame() override;

    // How far either side of the camera a strip at `depth` behind the play plane is seen, for a
    // camera `distance` in front of the plane with a vertical field of view of `fovDegrees`.
    static float HalfWidthSeen(float depth, float distance, float fovDegrees, float aspect);

private:
    void BuildLayer(const BackdropLayer& layer, int index, float distance, float fovDegrees);
    bool built_ = false;
};

}  // namespace game

HOST_RECORD(game::BackdropLayer)
