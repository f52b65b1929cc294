/*
 * Gives the animation tests a puppet with registered fields and operations, a loader for its
 * picture asset, and a fixture that builds a fresh engine and object for each test.
 */
#include "AnimTestSupport.h"

#include "host/core/SceneObject.h"

namespace animtest {

HOST_REGISTER_COMPONENT(Puppet, 0) {
    HOST_FIELD(t, alpha);
    HOST_FIELD(t, tint);
    HOST_FIELD(t, offset);
    HOST_FIELD(t, flag);
    HOST_FIELD(t, count);
    HOST_FIELD(t, label);
    HOST_FIELD(t, mood);
    HOST_FIELD(t, picture);
    t.Operation("Hit", &Puppet::Hit);
    t.Operation("Note", &Puppet::Note);
    t.Operation("Amount", &Puppet::Amount);
}

namespace {
// The comma expression runs the registration while statics are initialised, before the tests. A
// path containing "missing" yields null, which lets a test exercise a failed load.
[[maybe_unused]] const bool g_pictures = (host::Assets::RegisterLoader(Picture::kAssetType,
                                                                      [](const std::string& path) -> std::shared_ptr<host::Asset> {
                                                                          if (path.find("missing") != std::string::npos) return nullptr;
                                                                          return std::make_shared<Picture>();
                                                                      }),
                                          true);
}  // namespace

void AnimTest::SetUp() {
    engine = std::make_unique<host::Engine>();
    engine->CreateScene("AnimTest");
    obj = engine->CreateObject("hero");
    puppet = obj->AddComponent<Puppet>();
    anim = obj->AddComponent<host::Animator>();
}

// ASSERT_NE returns from Use, not from the calling test, which carries on with the animator's
// controller unchanged.
void AnimTest::Use(const std::string& controllerJson) {
    std::string error;
    auto c = host::AnimatorController::Parse(controllerJson, error);
    ASSERT_NE(c, nullptr) << error;
    anim->SetController(c);
}

}  // namespace animtest
