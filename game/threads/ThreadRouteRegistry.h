// A process-wide set of active route names (exact, case-sensitive), with an event raised when
// the set changes. It lives for the whole process and survives scene loads; nothing in the game
// calls it yet: it is a free-standing service for thread routes.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/core/Event.h"

namespace game {

class ThreadRouteRegistry {
public:
    // Adds or removes a route id; null, empty and blank ids are ignored. Changed is raised only
    // when the set changed.
    static void SetActive(const char* routeId, bool active);
    static void SetActive(std::string_view routeId, bool active);
    // False for null, empty or blank ids; otherwise membership.
    static bool IsActive(const char* routeId);
    static bool IsActive(std::string_view routeId);
    // False for a null sequence; true as soon as one id is active (so false for an empty one).
    static bool AnyActive(const std::vector<std::string>* routeIds);
    // False for a null sequence; false as soon as one id is not active (so true for an empty one).
    static bool AllActive(const std::vector<std::string>* routeIds);

    static host::Event<>& Changed();
    // Empties the set and drops the listeners (a fresh process, for tests).
    static void Reset();

private:
    static std::unordered_set<std::string>& _active();
};

}  // namespace game
