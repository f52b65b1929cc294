/*
 * Registers the data tests' records, components and Blob loader under string names, so that they
 * can be reached by name as well as through C++ members. Records list their fields through r,
 * components list fields and operations through t, each binding a name to a member pointer. The
 * probes share one call log, which outlives the objects that write to it.
 */
#include "tests/data/TestTypes.h"

#include <fstream>
#include <sstream>

HOST_DEFINE_RECORD(datatest::Inner, "Inner") {
    r.Field("count", &datatest::Inner::count);
    r.Field("weights", &datatest::Inner::weights);
}

HOST_DEFINE_RECORD(datatest::Step, "Step") {
    r.Field("seconds", &datatest::Step::seconds);
    r.Field("text", &datatest::Step::text);
    r.Field("mood", &datatest::Step::mood);
    r.Field("offset", &datatest::Step::offset);
    r.Field("inner", &datatest::Step::inner);
    r.Field("who", &datatest::Step::who);
}

namespace datatest {

void RegisterBlobLoader() {
    host::Assets::RegisterLoader(Blob::kAssetType, [](const std::string& path) -> std::shared_ptr<host::Asset> {
        // The path is resolved first, so a relative name follows whatever asset root is set when
        // the load happens, not when the loader was registered.
        std::ifstream in(host::Assets::Resolve(path));
        // A file that cannot be opened gives a null asset; an empty one still gives a Blob, with
        // empty text.
        if (!in) return nullptr;
        std::stringstream ss;
        ss << in.rdbuf();
        auto b = std::make_shared<Blob>();
        b->text = ss.str();
        return b;
    });
}

HOST_REGISTER_COMPONENT(Target, 0) {
    t.Field("hits", &Target::hits);
    t.Operation("Hit", &Target::Hit);
    t.Operation("HitWith", &Target::HitWith);
}

HOST_REGISTER_COMPONENT(Everything, 0) {
    t.Field("flag", &Everything::flag);
    t.Field("count", &Everything::count);
    t.Field("speed", &Everything::speed);
    t.Field("label", &Everything::label);
    t.Field("mood", &Everything::mood);
    t.Field("v2", &Everything::v2);
    t.Field("v3", &Everything::v3);
    t.Field("v4", &Everything::v4);
    t.Field("rot", &Everything::rot);
    t.Field("tint", &Everything::tint);
    t.Field("mask", &Everything::mask);
    t.Field("key", &Everything::key);
    t.Field("other", &Everything::other);
    t.Field("target", &Everything::target);
    t.Field("place", &Everything::place);
    t.Field("blob", &Everything::blob);
    t.Field("numbers", &Everything::numbers);
    t.Field("others", &Everything::others);
    t.Field("steps", &Everything::steps);
    t.Field("step", &Everything::step);
    t.Field("onDone", &Everything::onDone);
    t.Field("ease", &Everything::ease);
    t.Field("spawn", &Everything::spawn);
    // Registered although it is private; C++ callers can only read it, through running().
    t.Field("_running", &Everything::_running);
    t.Operation("Ping", &Everything::Ping);
    t.Operation("SetMood", &Everything::SetMood);
}

}  // namespace datatest

namespace datatest {

std::vector<std::string>& Calls() {
    // Created on first use and kept until the process ends, so entries carry over between tests
    // unless a test clears them.
    static std::vector<std::string> calls;
    return calls;
}

HOST_REGISTER_COMPONENT(Probe, 0) { t.Field("partner", &Probe::partner); }
HOST_REGISTER_COMPONENT(EarlyProbe, -1000) {}

}  // namespace datatest
