/*
 * Describes the test records and components to the host by listing their fields and operations,
 * and adds a blob loader and a shared list of strings. The descriptions are macros at namespace
 * scope, but the loader is installed only when RegisterBlobLoader runs, so that call must come
 * before a blob is loaded.
 */
#include "tests/data/TestTypes.h"

#include <fstream>
#include <sstream>

HOST_DEFINE_RECORD(datatest::Inner, "Inner") {
    HOST_FIELD(r, count);
    HOST_FIELD(r, weights);
}

HOST_DEFINE_RECORD(datatest::Step, "Step") {
    HOST_FIELD(r, seconds);
    HOST_FIELD(r, text);
    HOST_FIELD(r, mood);
    HOST_FIELD(r, offset);
    HOST_FIELD(r, inner);
    HOST_FIELD(r, who);
}

namespace datatest {

void RegisterBlobLoader() {
    host::Assets::RegisterLoader(Blob::kAssetType, [](const std::string& path) -> std::shared_ptr<host::Asset> {
        std::ifstream in(host::Assets::Resolve(path));
        if (!in) return nullptr;
        std::stringstream ss;
        // Inserting an empty file sets the fail bit on ss, yet str() still gives "", so the result
        // is a Blob with empty text; only a failed open returns null.
        ss << in.rdbuf();
        auto b = std::make_shared<Blob>();
        b->text = ss.str();
        return b;
    });
}

HOST_REGISTER_COMPONENT(Target, 0) {
    HOST_FIELD(t, hits);
    t.Operation("Hit", &Target::Hit);
    t.Operation("HitWith", &Target::HitWith);
}

HOST_REGISTER_COMPONENT(Everything, 0) {
    HOST_FIELD(t, flag);
    HOST_FIELD(t, count);
    HOST_FIELD(t, speed);
    HOST_FIELD(t, label);
    HOST_FIELD(t, mood);
    HOST_FIELD(t, v2);
    HOST_FIELD(t, v3);
    HOST_FIELD(t, v4);
    HOST_FIELD(t, rot);
    HOST_FIELD(t, tint);
    HOST_FIELD(t, mask);
    HOST_FIELD(t, key);
    HOST_FIELD(t, other);
    HOST_FIELD(t, target);
    HOST_FIELD(t, place);
    HOST_FIELD(t, blob);
    HOST_FIELD(t, numbers);
    HOST_FIELD(t, others);
    HOST_FIELD(t, steps);
    HOST_FIELD(t, step);
    HOST_FIELD(t, onDone);
    HOST_FIELD(t, ease);
    HOST_FIELD(t, spawn);
    HOST_FIELD(t, _running);
    t.Operation("Ping", &Everything::Ping);
    t.Operation("SetMood", &Everything::SetMood);
}

}  // namespace datatest

namespace datatest {

std::vector<std::string>& Calls() {
    // Built on the first call and kept until the process ends, so entries carry over between tests
    // unless cleared.
    static std::vector<std::string> calls;
    return calls;
}

HOST_REGISTER_COMPONENT(Probe, 0) { HOST_FIELD(t, partner); }
HOST_REGISTER_COMPONENT(EarlyProbe, -1000) {}

}  // namespace datatest
