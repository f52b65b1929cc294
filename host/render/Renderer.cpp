/*
 * Holds the sorting layer list and the shared default materials, and gives renderers their
 * material handling and sort keys. Layers live in one process-wide state with an epoch counter; a
 * renderer caches its layer index against that counter, so a new list reaches it at its next
 * lookup. Materials start out shared and are swapped for copies when own ones are first asked for.
 * FillItem combines the material in use and the cached layer index into a draw item's key.
 */
#include "host/render/Renderer.h"

#include "host/core/Log.h"
#include "host/core/SceneObject.h"

namespace host {
namespace {

struct LayerState {
    std::vector<std::string> names{"Default"};
    // Starts above the renderers' initial cached epoch of 0, so their first lookup resolves the
    // name instead of trusting the empty cache.
    uint32_t epoch = 1;
};
LayerState& SortingState() {
    static LayerState s;
    return s;
}

}  // namespace

void SortingLayers::Set(std::vector<std::string> names) {
    bool hasDefault = false;
    for (const auto& n : names) hasDefault = hasDefault || n == "Default";
    // {"Back", "Front"} becomes {"Default", "Back", "Front"}; a list that already names "Default"
    // keeps it where it stands, so layers before it get lower indexes.
    if (!hasDefault) names.insert(names.begin(), "Default");
    SortingState().names = std::move(names);
    ++SortingState().epoch;
}

const std::vector<std::string>& SortingLayers::Names() { return SortingState().names; }

int SortingLayers::IndexOf(std::string_view name) {
    const auto& names = SortingState().names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

uint32_t SortingLayers::Epoch() { return SortingState().epoch; }

const std::shared_ptr<Material>& DefaultSpriteMaterial() {
    static const std::shared_ptr<Material> m = Material::Create(Shader::kSpriteDefault);
    return m;
}

const std::shared_ptr<Material>& DefaultMeshMaterial() {
    static const std::shared_ptr<Material> m = Material::Create(Shader::kClassicLit);
    return m;
}

HOST_REGISTER_COMPONENT(Renderer, 0) {
    HOST_FIELD(t, sortingLayer);
    HOST_FIELD(t, sortingOrder);
    t.Field("materials", &Renderer::materials_);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    ownMaterials_ = false;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return !materials_.empty() && materials_[0] ? materials_[0] : DefaultMaterial();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) materials_.resize(1);
    materials_[0] = std::move(material);
    // Clearing the flag covers the whole list, so the next materials() copies the other set
    // entries again too, even if they were already own copies.
    ownMaterials_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!ownMaterials_) {
        for (auto& m : materials_)
            if (m) m = m->Copy();
        // The renderer draws with its default material when the first entry is missing, so the
        // own copy of that entry is a copy of the default: a fade of it is then seen.
        if (materials_.empty()) materials_.resize(1);
        if (!materials_[0]) materials_[0] = DefaultMaterial()->Copy();
        ownMaterials_ = true;
    }
    return materials_;
}

std::shared_ptr<Material> Renderer::material() { return materials()[0]; }

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    // Called for its effect: it sets ownMaterials_ first, so the given material is kept as it is
    // and not copied by a later materials().
    materials();
    if (materials_.empty()) materials_.resize(1);
    materials_[0] = std::move(material);
}

const std::shared_ptr<Material>& Renderer::DefaultMaterial() const { return DefaultMeshMaterial(); }

const Material& Renderer::drawMaterial() const {
    if (!materials_.empty() && materials_[0]) return *materials_[0];
    return *DefaultMaterial();
}

int Renderer::sortingLayerIndex() const {
    // The name is compared as well as the epoch because sortingLayer is a public field that can
    // change without notice.
    if (layerEpoch_ != SortingLayers::Epoch() || layerName_ != sortingLayer) {
        int index = SortingLayers::IndexOf(sortingLayer);
        if (index < 0) {
            Log::Warning("[Renderer] Unknown sorting layer " + Log::Quote(sortingLayer) + " on " + object().name() +
                         "; drawing it in \"Default\".");
            index = SortingLayers::IndexOf("Default");
        }
        layerIndex_ = index;
        layerEpoch_ = SortingLayers::Epoch();
        // Keeps the name as asked, not "Default", so an unknown layer warns once per name change
        // or new list instead of at every lookup.
        layerName_ = sortingLayer;
    }
    return layerIndex_;
}

void Renderer::FillItem(const RenderView& view, DrawItem& item, Vector3 worldCenter) const {
    const Material& m = drawMaterial();
    item.source = this;
    item.blending = m.blending();
    item.queue = m.renderQueue();
    item.overlay = item.queue >= RenderQueue::Overlay;
    item.sortingLayer = sortingLayerIndex();
    item.sortingOrder = sortingOrder;
    item.depth = view.Depth(worldCenter);
    item.sequence = sequence();
}

}  // namespace host
