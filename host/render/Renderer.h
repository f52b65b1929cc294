// Renderers: the components that put an object in the picture. Each has an enabled flag (the
// component's), a sorting layer and an order within it, and a list of shared materials. Code
// that changes how one object looks asks for `materials()`, the renderer's own copies, made on
// first use, so that other objects sharing the authored material stay as they are.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Component.h"
#include "host/render/DrawList.h"
#include "host/render/Material.h"

namespace host {

class Sprite;

// The project's sorting layers in drawing order; "Default" is always there.
class SortingLayers {
public:
    // Replaces the list ("Default" is added first when missing).
    static void Set(std::vector<std::string> names);
    static const std::vector<std::string>& Names();
    // The layer's place in the drawing order, or -1 when unknown.
    static int IndexOf(std::string_view name);
    // Changes whenever the list does.
    static uint32_t Epoch();
};

class Renderer : public Component {
    HOST_COMPONENT(Renderer, Component)

    std::string sortingLayer = "Default";
    int sortingOrder = 0;

    // ---- materials ----
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first shared material (the renderer's default one when none is set).
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // The renderer's own copies: on first use every shared material is copied and the copies
    // replace them in this renderer only. The list is never empty: a missing first entry (or
    // an empty list) becomes a copy of the default material the renderer draws with; later
    // missing entries stay missing.
    const std::vector<std::shared_ptr<Material>>& materials();
    // The first own copy.
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> material);
    bool hasOwnMaterials() const { return ownMaterials_; }

    // The emissive colour this renderer reports to the lighting of the scene.
    Color emissiveContribution() const { return emissive_; }
    void SetEmissiveContribution(Color c) { emissive_ = c; }

    // The material the drawer uses: the first set one, else the renderer's default.
    const Material& drawMaterial() const;
    // The sorting layer's place in the project order (unknown names count as "Default").
    int sortingLayerIndex() const;

    // ---- drawing (used by the drawer) ----
    // Fills the item's sort key and texture; false when there is nothing to draw.
    virtual bool Gather(const RenderView& view, DrawItem& item) const = 0;
    // Appends the item's triangles.
    virtual void EmitTriangles(const RenderView& view, DrawBatch& batch) const = 0;
    // The item as the one quad of a sprite's rectangle that EmitTriangles appends (corners
    // bottom left, bottom right, top right, top left), so that the drawer may leave out the
    // parts of it that cannot show; false when the renderer draws something else.
    virtual bool SpriteQuad(const RenderView& /*view*/, DrawVertex* /*corners*/, const Sprite*& /*sprite*/) const {
        return false;
    }

protected:
    // The material used when none is set.
    virtual const std::shared_ptr<Material>& DefaultMaterial() const;
    // Fills the parts of the key every renderer shares (material, layer, order, depth).
    void FillItem(const RenderView& view, DrawItem& item, Vector3 worldCenter) const;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    bool ownMaterials_ = false;
    Color emissive_{0, 0, 0, 0};
    mutable int layerIndex_ = 0;
    mutable uint32_t layerEpoch_ = 0;
    mutable std::string layerName_;
};

// Default materials shared by every renderer that has none of its own.
const std::shared_ptr<Material>& DefaultSpriteMaterial();
const std::shared_ptr<Material>& DefaultMeshMaterial();

}  // namespace host
