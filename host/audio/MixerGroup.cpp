/*
 * Turns mixer files into linked volume groups and works out the gain a group passes on. FromJson
 * reads the groups in file order and ties each to a parent already read, rejecting the whole file
 * at the first fault. EffectiveVolume later walks those parent links whenever it is called, so
 * changes to volume or mute take effect at once. Two loaders registered during static
 * initialisation connect this to the asset system, and the one for single groups loads the mixer
 * file first and then picks the group by name.
 */
#include "host/audio/MixerGroup.h"
#include "host/core/Log.h"

#include "host/core/JsonAsset.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace host {

std::shared_ptr<MixerGroup> MixerGroup::Make(std::string name, float volume, std::shared_ptr<MixerGroup> parent) {
    auto g = std::make_shared<MixerGroup>();
    g->SetName(std::move(name));
    g->volume = volume;
    g->parent = std::move(parent);
    return g;
}

float MixerGroup::EffectiveVolume() const {
    float v = 1.0f;
    // Groups made at run time could be chained into a loop by hand; the depth bound keeps that
    // from hanging the mix.
    int depth = 0;
    for (const MixerGroup* g = this; g && depth < 64; g = g->parent.get(), ++depth) {
        // One muted group on the way up silences the whole chain.
        if (g->mute) return 0.0f;
        // A negative, infinite or NaN volume counts as 0, so it cannot upset the mix. A group at
        // 0.8 under a parent at 0.5 gives 0.4.
        v *= std::isfinite(g->volume) && g->volume > 0.0f ? g->volume : 0.0f;
    }
    return v;
}

// The match is exact and the first hit wins; names are unique in a mixer that came from FromJson.
std::shared_ptr<MixerGroup> AudioMixer::Find(std::string_view name) const {
    for (const auto& g : groups)
        if (g->name() == name) return g;
    return nullptr;
}

std::shared_ptr<AudioMixer> AudioMixer::Parse(std::string_view text, std::string& error) {
    return BuildFromJsonText(text, error, FromJson);
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const Json& doc, std::string& error) {
    using nlohmann::json;
    if (!doc.is_object() || !doc.contains("groups") || !doc["groups"].is_array()) {
        error = "expected an object with a \"groups\" array";
        return nullptr;
    }
    auto mixer = std::make_shared<AudioMixer>();
    for (const json& g : doc["groups"]) {
        // The checks run from left to right, so the name is read as a string only once it is known
        // to be one; the JSON library throws on a wrong type.
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string() || g["name"].get<std::string>().empty()) {
            error = "every group needs a \"name\"";
            return nullptr;
        }
        std::string name = g["name"].get<std::string>();
        if (mixer->Find(name)) {
            error = "group " + Log::Quote(name) + " is listed twice";
            return nullptr;
        }
        auto group = MixerGroup::Make(name);
        if (g.contains("volume")) {
            if (!g["volume"].is_number() || g["volume"].get<double>() < 0.0) {
                error = "group " + Log::Quote(name) + ": \"volume\" must be a number of 0 or more";
                return nullptr;
            }
            group->volume = g["volume"].get<float>();
        }
        if (g.contains("mute")) {
            if (!g["mute"].is_boolean()) {
                error = "group " + Log::Quote(name) + ": \"mute\" must be true or false";
                return nullptr;
            }
            group->mute = g["mute"].get<bool>();
        }
        if (g.contains("parent")) {
            const json& p = g["parent"];
            // Searches just the groups added so far. The current group is added at the end of the
            // pass, so naming itself or a later group as parent fails, which rules out cycles. A
            // parent that is not a string ends in the same error.
            auto parent = p.is_string() ? mixer->Find(p.get<std::string>()) : nullptr;
            if (!parent) {
                error = "group " + Log::Quote(name) + ": its parent must be a group listed before it";
                return nullptr;
            }
            group->parent = std::move(parent);
        }
        mixer->groups.push_back(std::move(group));
    }
    return mixer;
}

namespace {

std::shared_ptr<Asset> MixerFromFile(const Json& doc, const std::string&, std::string& error) {
    return AudioMixer::FromJson(doc, error);
}

// "<mixer file>#<group name>"
std::shared_ptr<Asset> LoadGroup(const std::string& path) {
    // The last '#' separates the parts, so the file name may contain one: "a#b.json#SFX" means
    // group "SFX" in "a#b.json". Either part being empty is an error.
    size_t hash = path.rfind('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == path.size()) {
        Assets::SetLoadError("a mixer group is named as \"<mixer file>#<group name>\"");
        return nullptr;
    }
    auto mixer = Assets::Load<AudioMixer>(path.substr(0, hash));
    if (!mixer) {
        Assets::SetLoadError("its mixer file could not be loaded");
        return nullptr;
    }
    std::string name = path.substr(hash + 1);
    auto group = mixer->Find(name);
    if (!group) {
        Assets::SetLoadError("the mixer has no group of that name");
        return nullptr;
    }
    // The group keeps its own name; its path says where it came from.
    if (group->path().empty()) {
        // The first reference to a group sets its path; later ones find it filled and leave it.
        group->SetPath(path);
        group->SetName(name);
    }
    return group;
}

// The constant exists for its initialiser, which registers both loaders as a side effect.
[[maybe_unused]] const bool g_registered = [] {
    Assets::RegisterLoader(AudioMixer::kAssetType, JsonAssetLoader(MixerFromFile));
    Assets::RegisterLoader(MixerGroup::kAssetType, LoadGroup);
    return true;
}();

}  // namespace
}  // namespace host
