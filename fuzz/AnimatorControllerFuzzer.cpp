// Animator controller files (with the clips they hold): any text is either refused with a reason
// or a controller that an animator runs: on an object with components of every field kind, every
// parameter set and every trigger pulled, every state played and cross-faded to, frames ticking.
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTypes.h"
#include "host/anim/Animator.h"
#include "host/anim/AnimatorController.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"

using namespace host;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzinput::QuietInitialize();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto controller = fuzzinput::ReadOrRefuse(
        [&](std::string& e) { return AnimatorController::Parse(fuzzinput::Text(data, size), e); });
    if (!controller) return 0;
    Engine engine;
    engine.CreateScene("Fuzz");
    SceneObject* root = engine.CreateObject("Root");
    SceneObject* child = engine.CreateObject("Child");
    child->transform().SetParent(&root->transform());
    for (SceneObject* o : {root, child}) {
        o->AddComponent<fuzztypes::AllKinds>();
        o->AddComponent<fuzztypes::Hit>();
    }
    Animator& animator = *root->AddComponent<Animator>();
    animator.SetController(controller);
    engine.RunFrames(2);
    for (const AnimatorParameter& p : controller->parameters()) {
        if (p.type == ParameterType::Trigger)
            animator.SetTrigger(p.name);
        else if (p.type == ParameterType::Bool)
            animator.SetBool(p.name, !animator.GetBool(p.name));
        else
            animator.SetFloat(p.name, animator.GetFloat(p.name) + 1.0f);
    }
    engine.RunFrames(2);
    for (size_t l = 0; l < controller->layers().size(); ++l) {
        const int layer = static_cast<int>(l);
        for (const AnimatorState& s : controller->layers()[l].states) {
            animator.Play(s.name, layer, 0.5f);
            engine.RunFrames(1);
            animator.CrossFade(s.name, 0.25f, layer);
            engine.RunFrames(1);
        }
        animator.SetLayerWeight(layer, 0.5f);
    }
    animator.Evaluate(10.0f);
    engine.RunFrames(2);
    return 0;
}
