/*
 * Keeps a set of names and an event, both function-local statics created at first use. Changes and
 * queries share one blank test, so a blank name can neither enter the set nor be found in it.
 */
#include "game/threads/ThreadRouteRegistry.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {
// An empty id counts as blank, since all_of is true for an empty range. The unsigned char
// parameter matters because isspace is undefined for negative values.
bool IsBlank(std::string_view id) {
    return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
}  // namespace

std::unordered_set<std::string>& ThreadRouteRegistry::_active() {
    static std::unordered_set<std::string> set;  // created empty at first use, kept for the process
    return set;
}

host::Event<>& ThreadRouteRegistry::Changed() {
    static host::Event<> changed;
    return changed;
}

void ThreadRouteRegistry::SetActive(const char* routeId, bool active) {
    if (routeId) SetActive(std::string_view(routeId), active);
}

void ThreadRouteRegistry::SetActive(std::string_view routeId, bool active) {
    if (IsBlank(routeId)) return;  // also the empty id
    bool changed = false;
    if (active) {
        // The second member is false when the id was already present, so a repeated activation
        // raises nothing.
        changed = _active().emplace(routeId).second;
    } else {
        changed = _active().erase(std::string(routeId)) > 0;
    }
    // Raised after the set is updated, so listeners that query it see the new state.
    if (changed) Changed().Raise();
}

bool ThreadRouteRegistry::IsActive(const char* routeId) { return routeId && IsActive(std::string_view(routeId)); }

bool ThreadRouteRegistry::IsActive(std::string_view routeId) {
    if (IsBlank(routeId)) return false;
    return _active().count(std::string(routeId)) > 0;
}

bool ThreadRouteRegistry::AnyActive(const std::vector<std::string>* routeIds) {
    if (!routeIds) return false;
    for (const std::string& id : *routeIds)
        if (IsActive(std::string_view(id))) return true;
    return false;
}

bool ThreadRouteRegistry::AllActive(const std::vector<std::string>* routeIds) {
    if (!routeIds) return false;
    for (const std::string& id : *routeIds)
        if (!IsActive(std::string_view(id))) return false;
    return true;
}

void ThreadRouteRegistry::Reset() {
    // Clearing the set here does not raise Changed.
    _active().clear();
    Changed().Clear();
}

}  // namespace game
