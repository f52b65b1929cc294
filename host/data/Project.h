// The project settings in content/project.json: tags, layer names by index, the layer collision
// matrix and the build list (scene names in build order; scene files are
// content/scenes/<Name>.json). Loading them fills host::Tags and host::Layers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

class Project {
public:
    static constexpr const char* kFile = "project.json";

    // Reads the content folder's project.json. On a missing or bad file: one error line, and the
    // defaults stay (layer 0 "Default" only, no tags, an empty build list).
    static bool Load();
    // Applies the settings in `text`; on refusal nothing changes and `error` says why.
    static bool LoadText(std::string_view text, const std::string& label, std::string& error);
    // Loads the settings unless they have been loaded already.
    static void EnsureLoaded();
    static bool Loaded();
    // Back to the defaults (tests).
    static void Reset();

    static const std::vector<std::string>& BuildList();
    // The build index of a scene name, or -1.
    static int BuildIndexOf(std::string_view sceneName);
    // The content path of a scene of the build list: "scenes/<Name>.json".
    static std::string ScenePath(std::string_view sceneName);
};

}  // namespace host
