// Named mixer groups: every audio source sends its sound through one (or none). A group has a
// volume, a mute flag and an optional parent group whose volume multiplies its own.
//
// Groups are authored in a mixer file (asset type "AudioMixer", JSON):
//
//   { "groups": [ { "name": "Master" },
//                 { "name": "Music", "parent": "Master", "volume": 0.8 },
//                 { "name": "SFX", "parent": "Master" } ] }
//
// A parent must be listed before its children, so groups never form a cycle. Scene files refer
// to one group as "<mixer file>#<group name>" (asset type "MixerGroup"), for example
// "audio/Main.mixer.json#Music"; every reference to the same group shares one object, so a
// volume change at run time reaches every source that uses it.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Asset.h"

namespace host {

class MixerGroup : public Asset {
public:
    static constexpr const char* kAssetType = "MixerGroup";
    const char* AssetType() const override { return kAssetType; }

    static std::shared_ptr<MixerGroup> Make(std::string name, float volume = 1.0f,
                                            std::shared_ptr<MixerGroup> parent = nullptr);

    // Linear gain, 0 or more.
    float volume = 1.0f;
    bool mute = false;
    std::shared_ptr<MixerGroup> parent;

    // The product of the volumes of this group and its parents; 0 when any of them is muted.
    float EffectiveVolume() const;
};

class AudioMixer : public Asset {
public:
    static constexpr const char* kAssetType = "AudioMixer";
    const char* AssetType() const override { return kAssetType; }

    std::vector<std::shared_ptr<MixerGroup>> groups;

    std::shared_ptr<MixerGroup> Find(std::string_view name) const;
    // Reads a mixer file's text, or its parsed document; nullptr with `error` set when it is not
    // a valid mixer.
    static std::shared_ptr<AudioMixer> Parse(std::string_view text, std::string& error);
    static std::shared_ptr<AudioMixer> FromJson(const nlohmann::json& doc, std::string& error);
};

}  // namespace host
