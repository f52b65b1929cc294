// Clip curves: interpolation values, and clips that are refused.
#include <gtest/gtest.h>

#include "host/anim/AnimationClip.h"

using namespace host;

namespace {

// Wraps one curve object as a whole clip and parses it. A refusal is recorded here with the
// parser's reason but does not end the test, so null still comes back and the caller has to check
// before using it.
std::shared_ptr<AnimationClip> ClipOf(const std::string& curveJson) {
    std::string error;
    auto clip = AnimationClip::Parse(R"({"curves": [)" + curveJson + "]}", "c", error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

// One curve, a time in seconds to sample it at, and the expected first component. The curve is the
// JSON of a single curve object, without the clip around it.
struct SampleCase {
    const char* curve;
    float time;
    float value;
};

TEST(Clip, CurveValuesByInterpolation) {
    // Worked values: the linear curve at 2 is halfway from 2 (time 1) to 0 (time 3), so 1; at 5 it
    // is past the last key and holds 0. The unsorted keys give 2 + 0.25 × (4 − 2) = 2.5. A
    // four-number key is time, value, in tangent, out tangent, so the given tangents yield 0.125 ×
    // 2 − 0.125 × (−2) = 0.5. The smooth curve gives 0.5 at 0.5 only if its first key's tangent is
    // flat as well.
    const SampleCase cases[] = {
        // linear (the default)
        {R"({"component": "P", "field": "alpha", "keys": [[0, 0], [1, 2], [3, 0]]})", 0.5f, 1.0f},
        {R"({"component": "P", "field": "alpha", "keys": [[0, 0], [1, 2], [3, 0]]})", 2.0f, 1.0f},
        {R"({"component": "P", "field": "alpha", "keys": [[0, 0], [1, 2], [3, 0]]})", 5.0f, 0.0f},
        {R"({"component": "P", "field": "alpha", "keys": [[1, 4], [0, 2]]})", 0.25f, 2.5f},  // keys sorted
        // step
        {R"({"component": "P", "field": "count", "interpolation": "step", "keys": [[0, 1], [0.5, 7]]})", 0.49f, 1.0f},
        {R"({"component": "P", "field": "count", "interpolation": "step", "keys": [[0, 1], [0.5, 7]]})", 0.5f, 7.0f},
        // flat tangents: the ease-in-out shape, 3t^2 - 2t^3
        {R"({"component": "P", "field": "alpha", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]})", 0.25f, 0.15625f},
        {R"({"component": "P", "field": "alpha", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]})", 0.5f, 0.5f},
        // given tangents: h10 and h11 terms (t = 0.5: 0.125 × out0 − 0.125 × in1)
        {R"({"component": "P", "field": "alpha", "keys": [[0, 0, 0, 2], [1, 0, -2, 0]]})", 0.5f, 0.5f},
        // smooth: the middle key's tangent is the slope between its neighbours (here 0)
        {R"({"component": "P", "field": "alpha", "interpolation": "smooth", "keys": [[0, 0], [1, 1], [2, 0]]})", 0.5f, 0.5f},
        {R"({"component": "P", "field": "alpha", "interpolation": "smooth", "keys": [[0, 0], [1, 1], [2, 0]]})", 1.0f, 1.0f},
        // booleans hold
        {R"({"component": "P", "field": "flag", "keys": [[0, false], [0.3, true]]})", 0.29f, 0.0f},
        {R"({"component": "P", "field": "flag", "keys": [[0, false], [0.3, true]]})", 0.31f, 1.0f},
    };
    for (const auto& c : cases) {
        auto clip = ClipOf(c.curve);
        // Ends the test before the null clip is dereferenced; ClipOf has already reported why it
        // was refused.
        ASSERT_NE(clip, nullptr);
        float v[4];
        // Sample gets the buffer without its size, so it must have room for the widest value.
        // These curves hold single numbers, and only the first is compared.
        clip->curves()[0].Sample(c.time, v);
        EXPECT_NEAR(v[0], c.value, 1e-5f) << c.curve << " at " << c.time;
    }
}

TEST(Clip, VectorsPartsTextsEventsAndLength) {
    std::string error;
    // The curves cover a vector, one part of a field and a text. The events stand out of time
    // order, and no "length" is given, so it has to be worked out.
    auto clip = AnimationClip::Parse(R"({
        "curves": [
          {"path": "arm", "component": "Transform", "field": "localPosition", "keys": [[0, [0, 0, 0]], [2, [2, 4, 6]]]},
          {"component": "P", "field": "tint.a", "keys": [[0, 1], [1, 0]]},
          {"component": "P", "field": "picture", "keys": [[0, "a.png"], [0.5, "b.png"]]}],
        "events": [{"time": 2.5, "operation": "Note", "argument": "end"}, {"time": 0.1, "operation": "Hit"}]})",
                                     "Wave", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->name(), "Wave");
    // The curves end at 2, 1 and 0.5, so the event at 2.5 decides.
    EXPECT_FLOAT_EQ(clip->length(), 2.5f);  // the last key or event
    float v[4];
    clip->curves()[0].Sample(1.0f, v);
    // Time 1 is halfway between the keys at 0 and 2, so the third component is half of 6.
    EXPECT_FLOAT_EQ(v[2], 3.0f);
    // The ".a" suffix is split off into a part index, counting r, g, b, a from 0, and the field
    // name keeps only "tint".
    EXPECT_EQ(clip->curves()[1].part, 3);
    EXPECT_EQ(clip->curves()[1].fieldName, "tint");
    // Texts cannot be blended, so the curve is discrete although its JSON names no interpolation.
    EXPECT_TRUE(clip->curves()[2].discrete);
    // KeyAt returns an index, not a value: 0.7 is past the key at 0.5, which is key 1.
    EXPECT_EQ(clip->curves()[2].KeyAt(0.7f), 1);
    ASSERT_EQ(clip->events().size(), 2u);
    EXPECT_EQ(clip->events()[0].operation, "Hit");  // by time
    // std::get throws if the argument holds another type, so this checks the kind as well as the
    // text.
    EXPECT_EQ(std::get<std::string>(clip->events()[1].argument), "end");
}

TEST(Clip, RefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each reason is a fragment of the message, so wording around it may change. 1e300 is a valid
    // double but far beyond a float's range, and 4294967296 is 2^32, one more than 32 bits can
    // hold.
    const Case cases[] = {
        {"[1]", "JSON object"},
        {R"({"curves": [{"field": "x", "keys": [[0, 1]]}]})", "\"component\""},
        {R"({"curves": [{"component": "P", "field": "x", "keys": []}]})", "non-empty"},
        {R"({"curves": [{"component": "P", "field": "x", "keys": [[-1, 0]]}]})", "time of 0 or more"},
        {R"({"curves": [{"component": "P", "field": "x", "keys": [[0, 1], [1, [1, 2]]]}]})", "same kind and size"},
        {R"({"curves": [{"component": "P", "field": "x", "keys": [[0, "a"], [1, 2]]}]})", "[time, \"text\"]"},
        {R"({"curves": [{"component": "P", "field": "x.q", "keys": [[0, 1]]}]})", "unknown part"},
        {R"({"curves": [{"component": "P", "field": "x", "interpolation": "cubic", "keys": [[0, 1]]}]})", "interpolation"},
        {R"({"events": [{"time": 1}]})", "\"operation\""},
        {R"({"length": -2})", "\"length\""},
        {R"({"length": 1, "length": 2})", "duplicate member \"length\""},
        {R"({"events": [{"time": 1e300, "operation": "Hit"}]})", "\"time\": seconds"},
        {R"({"events": [{"time": 1, "operation": "Amount", "argument": 1e300}]})", "out of range"},
        {R"({"events": [{"time": 1, "operation": "Amount", "argument": 4294967296}]})", "out of range"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so that a message left by an earlier one cannot satisfy the search
        // below.
        std::string error;
        EXPECT_EQ(AnimationClip::Parse(c.json, "c", error), nullptr) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }
}

}  // namespace
