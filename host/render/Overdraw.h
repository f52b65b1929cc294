// Less overdraw: a sprite's quad is drawn as vertical slices that leave out the rows where its
// texture is fully transparent, and the parts of a slice that a sprite drawn later covers with
// fully opaque texels are left out too. Both leave every pixel of the picture as it was: a
// transparent texel blended over the picture changes nothing, and an opaque one drawn later
// replaces whatever was under it. Smooth sampling reads the texels half a texel either side of
// a sample point, so every bound keeps a texel's room.
//
// The drawer's own use (Drawer::DrawCamera); kept apart from the device so that it can be tested
// on plain images.
#pragma once

#include <cstdint>
#include <vector>

#include "host/render/DrawList.h"

namespace host {

class Texture;

namespace overdraw {

// Rows [top, bottom) from the texture's top.
struct Rows {
    int top = 0, bottom = 0;
};

// Where a rectangle of a texture shows anything, slice by slice (texel columns [x0, x1)): the
// runs of rows that may show through smooth sampling (a frame's slice shows at its top and its
// bottom), and the longest run of rows that is opaque wherever a sample inside it can read.
struct Slice {
    int x0 = 0, x1 = 0;
    std::vector<Rows> shown;  // top to bottom; none when the slice shows nothing
    Rows opaque;              // empty when top >= bottom
};

struct Outline {
    int x = 0, y = 0, width = 0, height = 0;  // the rectangle, in texels
    std::vector<Slice> slices;
};

// The outline of the rectangle (whole texels inside the texture) of `texture`; empty slices when
// the texture has no pixels to read.
Outline Trace(const Texture& texture, int x, int y, int width, int height);

// The pixels of the picture that opaque parts drawn later cover: per pixel column one run of
// rows (y down, as the device's output). A run that reaches an edge of the picture counts as
// reaching beyond it.
class Cover {
public:
    void Reset(int width, int height);
    // An opaque rectangle: every pixel whose centre lies inside it gets an opaque texel.
    void Add(float x0, float x1, float top, float bottom);
    // The run of rows that every pixel column the span [x0, x1] touches has covered; false when
    // some column has none.
    bool Common(float x0, float x1, float& top, float& bottom) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<float> top_, bottom_;
};

// A sprite's quad as the renderers emit it: corners bottom left, bottom right, top right, top
// left (output pixels), with their texture coordinates and one colour.
struct Quad {
    DrawVertex corners[4];
};

// Appends the parts of `quad` (drawn from `texture` as traced in `outline`) that can change the
// picture to `batch`, each as two triangles, leaving out what `cover` hides; then, when
// `opaque` (the quad replaces what is under its opaque texels: alpha blending at full alpha),
// adds its opaque parts to `cover` for what is drawn before it. False, with nothing appended,
// when the quad is not a parallelogram (the caller draws it whole).
bool Emit(const Quad& quad, int textureWidth, int textureHeight, const Outline& outline, bool trimClear, bool opaque,
          Cover& cover, DrawBatch& batch);

}  // namespace overdraw
}  // namespace host
