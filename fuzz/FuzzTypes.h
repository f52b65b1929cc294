// Component and record types with every field kind, so that the scene fuzzer reaches every
// reader.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/Engine.h"
#include "host/core/SceneEvent.h"
#include "host/data/Template.h"

namespace fuzztypes {

// The values leave a gap: 1 lies between Light and Dark but belongs to no enumerator.
enum class Shade { Light = 0, Dark = 2 };

struct Item {
    float seconds = 1.0f;
    std::string text;
    Shade shade = Shade::Light;
    std::vector<int> counts;
    host::Ref<host::SceneObject> who;
};

// Once and By change the count, so By(3) after Once leaves hits at 4; Named and Place discard
// their argument and exist for their signatures.
class Hit : public host::Component {
    HOST_COMPONENT(Hit, host::Component)
    int hits = 0;
    void Once() { ++hits; }
    void By(int n) { hits += n; }
    void Named(std::string) {}
    void Place(host::Vector3) {}
};

class AllKinds : public host::Component {
    HOST_COMPONENT(AllKinds, host::Component)
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Shade shade = Shade::Light;
    host::Vector2 v2;
    host::Vector3 v3;
    host::Vector4 v4;
    host::Quaternion rot;
    host::Color tint;
    host::LayerMask mask;
    host::Key key = host::Key::None;
    host::Ref<host::SceneObject> other;
    host::Ref<Hit> hit;
    host::Ref<host::Transform> place;
    std::shared_ptr<host::Template> spawn;
    std::vector<float> numbers;
    std::vector<host::Ref<host::SceneObject>> others;
    // Lists within a list, and each Item inside holds its own list of counts, so reading goes
    // three lists deep.
    std::vector<std::vector<Item>> nested;
    Item item;
    host::SceneEvent onEvent;
    host::Curve ease;
};

}  // namespace fuzztypes

// Repeats the enumerators by hand, so a change to Shade must be made here too: Dark is 2, not its
// position 1.
HOST_ENUM(fuzztypes::Shade, "Shade", {"Light", 0}, {"Dark", 2})
HOST_RECORD(fuzztypes::Item)
