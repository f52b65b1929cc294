/*
 * Keeps what every EventLog hears in two function-local statics, so all receivers in a scene write
 * into one ordered list of lines and one map keyed by receiver name. The fixture's constructor
 * empties both before each test.
 */
#include "tests/physics/PhysicsFixture.h"

#include <algorithm>

namespace physicstest {

HOST_REGISTER_COMPONENT(EventLog, 0) {}

void EventLog::OnContactStart2D(const host::Contact2D& c) {
    Add("contact2d-start", c.collider->object().name());
    // The first three fields stay null because they hold 3D types. A later start on the same
    // receiver replaces this entry.
    Seen()[object().name()] = {nullptr, nullptr, nullptr, c.object().name(), c.points.size(),
                               c.points.empty() ? host::Vector3{} : host::Vector3(c.points[0].normal, 0.0f)};
}

void EventLog::OnContactEnd2D(const host::Contact2D& c) { Add("contact2d-end", c.collider->object().name()); }

std::vector<std::string>& EventLog::Lines() {
    static std::vector<std::string> lines;
    return lines;
}

std::map<std::string, SeenContact>& EventLog::Seen() {
    static std::map<std::string, SeenContact> seen;
    return seen;
}

std::vector<std::string> EventLog::Changes() {
    std::vector<std::string> out;
    for (const auto& l : Lines())
        if (l.find(":stay:") == std::string::npos && l.find(":contact-stay:") == std::string::npos &&
            l.find(":stay2d:") == std::string::npos)
            out.push_back(l);
    return out;
}

int EventLog::Count(const std::string& line) {
    return static_cast<int>(std::count(Lines().begin(), Lines().end(), line));
}

}  // namespace physicstest
