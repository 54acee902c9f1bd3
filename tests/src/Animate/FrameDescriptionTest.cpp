/*
 * Feeds JSON texts to FrameDescription::parse and compares the atlases, delay and frames it reads,
 * together with its verdict on whether the text was an object.
 */
#include "Animate/FrameDescription.h"

#include <gtest/gtest.h>

namespace {

// One text and what parsing must give; isObject is the expected return value, which stays true
// when single members are of the wrong kind.
struct DescriptionCase {
    const char* text;
    bool isObject;
    std::vector<std::string> atlases;
    float delay;
    std::vector<std::string> frames;
};

class FrameDescriptionCases : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(FrameDescriptionCases, ReadsTheMembersItKnows) {
    const DescriptionCase& c = GetParam();
    FrameDescription d;
    // Parsing must replace what the description held: this entry has to be gone even when the text
    // is rejected.
    d.frames.push_back("stale");
    EXPECT_EQ(FrameDescription::parse(c.text, d), c.isObject);
    EXPECT_EQ(d.atlases, c.atlases);
    EXPECT_FLOAT_EQ(d.delay, c.delay);
    EXPECT_EQ(d.frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, FrameDescriptionCases,
    ::testing::Values(
        DescriptionCase{R"({"texture":"ball","delay":0.1,"frames":["a.png","b.png"]})", true, {"ball"}, 0.1f,
                        {"a.png", "b.png"}},
        DescriptionCase{R"({"texture":["one","two"],"delay":2,"frames":[]})", true, {"one", "two"}, 2.0f, {}},
        // Integers convert; members of other kinds are skipped without failing the rest.
        DescriptionCase{R"({"texture":7,"delay":"fast","frames":["a",3,null,"b"],"extra":true})", true, {}, 0.0f,
                        {"a", "b"}},
        DescriptionCase{R"({"texture":["x",{"y":1},"z"]})", true, {"x", "z"}, 0.0f, {}},
        DescriptionCase{R"({"delay":-0.5})", true, {}, -0.5f, {}},
        // Not an object, not JSON, nothing at all: an empty description.
        DescriptionCase{R"(["a","b"])", false, {}, 0.0f, {}},
        DescriptionCase{R"({"frames":["a",)", false, {}, 0.0f, {}},
        DescriptionCase{"", false, {}, 0.0f, {}}));

}  // namespace
