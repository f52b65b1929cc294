/*
 * Reads project settings from JSON, checks them and hands them to the global Layers and Tags,
 * keeping the build list itself. Load fetches the text and LoadText does the rest: it gathers the
 * sections in local variables and touches shared state only after the last check, so refused text
 * leaves the earlier settings in place. The build list and the loaded flag live in one static
 * ProjectState, which EnsureLoaded consults and Reset clears. BuildList and BuildIndexOf look at
 * that state without loading anything, so EnsureLoaded has to come first.
 */
#include "host/data/Project.h"

#include <array>
#include <fstream>
#include <sstream>

#include "host/core/Asset.h"
#include "host/core/Layers.h"
#include "host/core/FileIO.h"
#include "host/core/Log.h"
#include "host/data/JsonValue.h"

namespace host {
namespace {

struct ProjectState {
    bool loaded = false;
    std::vector<std::string> buildList;
};

// A local static is built on first use, so the state also exists for a caller that runs during
// static initialisation.
ProjectState& State() {
    static ProjectState s;
    return s;
}

// A scene name becomes part of a file path: plain names only.
bool SafeSceneName(const std::string& n) {
    // The leading dot rules out ".." and hidden names.
    if (n.empty() || n[0] == '.') return false;
    // char may be signed: without the cast, the bytes of a non-ASCII UTF-8 name would be negative,
    // count as below 0x20 and be refused.
    for (char c : n)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

bool Project::LoadText(std::string_view text, const std::string& label, std::string& error) {
    Json doc;
    std::string parseError;
    if (!ParseJsonText(text, doc, parseError)) {
        error = label + ": " + parseError;
        return false;
    }
    auto fail = [&](const std::string& what) {
        error = label + ": " + what;
        return false;
    };
    if (!doc.is_object()) return fail("expects an object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "tags" && it.key() != "layers" && it.key() != "collisionMatrix" && it.key() != "buildList")
            return fail("unknown member " + Log::Quote(it.key()) + " (tags, layers, collisionMatrix, buildList)");

    std::vector<std::string> tags;
    if (auto t = doc.find("tags"); t != doc.end()) {
        if (!t->is_array()) return fail("\"tags\" expects an array of names");
        for (const Json& n : *t) {
            if (!n.is_string() || n.get_ref<const std::string&>().empty()) return fail("\"tags\" holds a value that is not a name");
            tags.push_back(n.get<std::string>());
        }
    }

    // An empty entry is a layer without a name. Layer 0 is filled in beforehand so that no other
    // index can take "Default" and so that "ignore" can name it even when "layers" is missing.
    std::array<std::string, kLayerCount> names;
    names[0] = "Default";
    if (auto l = doc.find("layers"); l != doc.end()) {
        if (!l->is_object()) return fail("\"layers\" expects an object of index: name");
        for (auto it = l->begin(); it != l->end(); ++it) {
            const std::string& key = it.key();
            int index = -1;
            // At most two digits reach stoi, so it cannot throw; other keys leave -1. The next
            // check also refuses "07" for its leading zero, which gives each layer one spelling:
            // "7" and "31" pass, "32" does not.
            if (!key.empty() && key.size() <= 2 && key.find_first_not_of("0123456789") == std::string::npos) index = std::stoi(key);
            if (index < 0 || index >= kLayerCount || (key.size() == 2 && key[0] == '0'))
                return fail("layer index " + Log::Quote(key) + " is not a number 0..31");
            if (!it->is_string()) return fail("layer " + key + " expects a name");
            const std::string& n = it->get_ref<const std::string&>();
            if (index == 0 && n != "Default") return fail("layer 0 is \"Default\"");
            // Empty names may repeat, since they only mean that a layer is unnamed.
            for (int other = 0; other < kLayerCount; ++other)
                if (other != index && !n.empty() && names[static_cast<size_t>(other)] == n)
                    return fail("layer name " + Log::Quote(n) + " is used twice");
            names[static_cast<size_t>(index)] = n;
        }
    }
    // Looks at the names gathered above, not at those now set in Layers, so a pair must name
    // layers of this same text or "Default". Gives -1 for a non-string or an unknown name; an
    // empty name matches nothing.
    auto layerOf = [&](const Json& n) {
        if (!n.is_string()) return -1;
        for (int i = 0; i < kLayerCount; ++i)
            if (!names[static_cast<size_t>(i)].empty() && names[static_cast<size_t>(i)] == n.get_ref<const std::string&>()) return i;
        return -1;
    };

    std::vector<std::pair<int, int>> ignore;
    if (auto m = doc.find("collisionMatrix"); m != doc.end()) {
        if (!m->is_object()) return fail("\"collisionMatrix\" expects {\"ignore\": [[layer, layer], ...]}");
        for (auto it = m->begin(); it != m->end(); ++it)
            if (it.key() != "ignore") return fail("unknown member " + Log::Quote(it.key()) + " of \"collisionMatrix\"");
        if (auto ig = m->find("ignore"); ig != m->end()) {
            if (!ig->is_array()) return fail("\"collisionMatrix\".\"ignore\" expects an array of layer pairs");
            for (const Json& pair : *ig) {
                if (!pair.is_array() || pair.size() != 2) return fail("\"ignore\" holds a value that is not a pair of layer names");
                int a = layerOf(pair[0]), b = layerOf(pair[1]);
                if (a < 0 || b < 0) return fail("\"ignore\" names a layer that \"layers\" does not: " + pair.dump());
                ignore.emplace_back(a, b);
            }
        }
    }

    std::vector<std::string> build;
    if (auto b = doc.find("buildList"); b != doc.end()) {
        if (!b->is_array()) return fail("\"buildList\" expects an array of scene names");
        for (const Json& n : *b) {
            if (!n.is_string() || !SafeSceneName(n.get_ref<const std::string&>()))
                return fail("\"buildList\" holds " + n.dump() + ", which is not a plain scene name");
            // BuildIndexOf gives the first match, so a second entry of the same name would have an
            // index that no lookup returns.
            for (const std::string& earlier : build)
                if (earlier == n.get_ref<const std::string&>()) return fail("scene " + Log::Quote(earlier) + " is twice in \"buildList\"");
            build.push_back(n.get<std::string>());
        }
    }

    // Everything checked: apply.
    Layers::Reset();  // also clears the tags
    // Starts at 1 because the checks above hold layer 0 to "Default". The reset before it makes a
    // second load replace the earlier layers instead of adding to them.
    for (int i = 1; i < kLayerCount; ++i)
        if (!names[static_cast<size_t>(i)].empty()) Layers::SetName(i, names[static_cast<size_t>(i)]);
    for (auto [a, b] : ignore) Layers::SetCollides(a, b, false);
    for (std::string& t : tags) Tags::Add(std::move(t));
    State().buildList = std::move(build);
    State().loaded = true;
    return true;
}

bool Project::Load() {
    State().loaded = true;  // reported once, not retried at every scene load
    std::string path = Assets::Resolve(kFile);
    std::string text, error, reason;
    if (!ReadWholeFile(path, text, reason, kMaxDataFileBytes)) {
        Log::Error("[Project] Cannot read " + path + " (" + reason + "); no tags, layers or build list are set.");
        return false;
    }
    if (!LoadText(text, kFile, error)) {
        Log::Error("[Project] " + error);
        return false;
    }
    return true;
}

void Project::EnsureLoaded() {
    if (!State().loaded) Load();
}

bool Project::Loaded() { return State().loaded; }

void Project::Reset() {
    Layers::Reset();
    // Clearing the loaded flag as well makes the next EnsureLoaded read the file again.
    State() = ProjectState{};
}

// The reference is to the live list, whose contents change with the next successful LoadText or
// Reset.
const std::vector<std::string>& Project::BuildList() { return State().buildList; }

int Project::BuildIndexOf(std::string_view sceneName) {
    const auto& list = State().buildList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == sceneName) return static_cast<int>(i);
    return -1;
}

// Only joins the text: "Menu" gives "scenes/Menu.json". The name is not checked here; LoadText has
// done that for the names of the build list.
std::string Project::ScenePath(std::string_view sceneName) { return "scenes/" + std::string(sceneName) + ".json"; }

}  // namespace host
