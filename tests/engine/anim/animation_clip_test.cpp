/*
 * Checks that animation clips are read from JSON, sampled at a time and rejected with a message
 * that names the faulty place. Parsed clips are sampled both as a returned list and through a
 * callback, and the two must agree. Property names are checked in both directions, and the error
 * cases run one faulty text each through the same parser.
 */
#include "engine/anim/animation_clip.h"
#include "tests/support/case_name.h"

#include <ostream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace engine {

// Readable failure messages (found by argument-dependent lookup, so not in the unnamed namespace).
void PrintTo(const AnimatedValue& v, std::ostream* out) {
  *out << "{\"" << v.path << "\", " << AnimatedPropertyName(v.property) << ", " << v.value << "}";
}

namespace {

using nlohmann::json;

// A rejected clip fails the test with the parser's message but does not stop it, so the caller
// goes on with whatever the clip holds. Text that is not JSON at all makes json::parse throw
// instead.
AnimationClip ParseClip(const char* text) {
  AnimationClip clip;
  std::string error;
  EXPECT_TRUE(AnimationClipFromJson(json::parse(text), clip, error)) << error;
  return clip;
}

// Three different tracks: one that repeats, one without a path that ends later than the others,
// and one with a single key.
constexpr const char* kSwim = R"({
  "name": "swim",
  "tracks": [
    {"path": "Tail", "property": "localEulerAngles.y",
     "curve": {"linear": [[0, -30], [0.5, 30], [1, -30]], "post": "repeat"}},
    {"property": "localPosition.y", "curve": {"linear": [[0, 0], [2, 1]]}},
    {"path": "Body/Fin", "property": "localScale.x", "curve": {"keys": [[0.25, 1.5, 0, 0]]}}
  ]
})";

TEST(AnimationClipTest, ReadsTracksAndSamplesEveryTrackInOrder) {
  const AnimationClip clip = ParseClip(kSwim);
  EXPECT_EQ(clip.name, "swim");
  ASSERT_EQ(clip.tracks.size(), 3u);
  EXPECT_EQ(clip.tracks[1].path, "");
  // The last keys lie at 1, 2 and 0.25 s; the latest one sets the length.
  EXPECT_FLOAT_EQ(clip.Length(), 2.0f);
  // One repeating track is enough to make the whole clip loop, though the other two do not repeat.
  EXPECT_TRUE(clip.Loops());

  // At 1.25 s the repeating Tail track is 0.25 s into its second round, halfway from -30 to 30,
  // which gives 0. The position track has covered 1.25 of 2 s, which gives 0.625. The single key
  // at 0.25 s holds its 1.5. All three are exact in binary, so no tolerance is needed.
  const std::vector<AnimatedValue> expected = {
      {"Tail", AnimatedProperty::LocalEulerAnglesY, 0.0f},
      {"", AnimatedProperty::LocalPositionY, 0.625f},
      {"Body/Fin", AnimatedProperty::LocalScaleX, 1.5f},
  };
  EXPECT_EQ(clip.Sample(1.25f), expected);

  std::vector<AnimatedValue> viaSink;
  // The callback form must report the same values in the same track order as the list form.
  clip.Sample(1.25f, [&](const std::string& path, AnimatedProperty property, float value) {
    viaSink.push_back({path, property, value});
  });
  EXPECT_EQ(viaSink, expected);
}

TEST(AnimationClipTest, EmptyCurvesAreSkippedAndHoldingClipsDoNotLoop) {
  AnimationClip clip;
  // A track with an empty curve can be built only in code, as the JSON reader demands at least one
  // key. Sampling leaves it out instead of reporting a zero, which would flatten the object's
  // scale.
  clip.tracks.push_back({"", AnimatedProperty::LocalScaleZ, KeyframeCurve()});
  clip.tracks.push_back(
      {"A", AnimatedProperty::LocalPositionZ, KeyframeCurve::Linear({{0.0f, 0.0f}, {3.0f, 3.0f}})});
  EXPECT_EQ(clip.Sample(1.5f),
            (std::vector<AnimatedValue>{{"A", AnimatedProperty::LocalPositionZ, 1.5f}}));
  EXPECT_FLOAT_EQ(clip.Length(), 3.0f);
  EXPECT_FALSE(clip.Loops());
  // A clip without tracks has length zero, so code that divides by the length has to check for it.
  EXPECT_EQ(AnimationClip().Length(), 0.0f);
}

// Each name must survive the way to the enum and back, and split into the transform vector and an
// axis index from 0 for x to 2 for z. A new property needs a row here.
TEST(AnimationClipTest, PropertyNamesMapToTransformVectorAndAxis) {
  struct Row {
    const char* name;
    TransformVector vector;
    int axis;
  };
  const Row rows[] = {
      {"localPosition.x", TransformVector::LocalPosition, 0},
      {"localPosition.y", TransformVector::LocalPosition, 1},
      {"localPosition.z", TransformVector::LocalPosition, 2},
      {"localEulerAngles.x", TransformVector::LocalEulerAngles, 0},
      {"localEulerAngles.y", TransformVector::LocalEulerAngles, 1},
      {"localEulerAngles.z", TransformVector::LocalEulerAngles, 2},
      {"localScale.x", TransformVector::LocalScale, 0},
      {"localScale.y", TransformVector::LocalScale, 1},
      {"localScale.z", TransformVector::LocalScale, 2},
  };
  for (const Row& row : rows) {
    const auto property = AnimatedPropertyFromName(row.name);
    ASSERT_TRUE(property.has_value()) << row.name;
    EXPECT_STREQ(AnimatedPropertyName(*property), row.name);
    EXPECT_EQ(VectorOf(*property), row.vector) << row.name;
    EXPECT_EQ(AxisOf(*property), row.axis) << row.name;
  }
  // The axis is required and case matters: neither a bare vector name nor a capital first letter
  // is accepted.
  EXPECT_FALSE(AnimatedPropertyFromName("localPosition").has_value());
  EXPECT_FALSE(AnimatedPropertyFromName("LocalPosition.x").has_value());
}

// The message is compared whole, so a change of wording in the parser has to be made here as well.
struct BadClip {
  const char* text;
  const char* message;
};

class AnimationClipJsonErrorTest : public ::testing::TestWithParam<BadClip> {};

TEST_P(AnimationClipJsonErrorTest, NamesThePlace) {
  AnimationClip clip;
  // A name set beforehand shows that a failed read leaves the caller's clip as it was.
  clip.name = "before";
  std::string error;
  EXPECT_FALSE(AnimationClipFromJson(json::parse(GetParam().text), clip, error));
  EXPECT_EQ(error, GetParam().message);
  EXPECT_EQ(clip.name, "before");
}

// Places are written as field names and zero-based indexes joined by slashes:
// tracks/1/curve/linear/1/1 is the value of the second key in the second track. The case with
// property position.x also has an empty curve, yet the property is reported, so the order of the
// checks matters. Two tracks may share a path, but not both path and property.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationClipJsonErrorTest,
    ::testing::Values(
        BadClip{R"({"tracks": []})", R"(missing "name")"},
        BadClip{R"({"name": "", "tracks": []})", R"(name: expected a non-empty string, found "")"},
        BadClip{R"({"name": "a", "tracks": {}})",
                "tracks: expected an array of tracks, found an object"},
        BadClip{R"({"name": "a", "tracks": [], "loop": true})",
                R"(loop: unknown field "loop" (expected "name", "tracks", "comment"))"},
        BadClip{R"({"name": "a", "tracks": [{"property": "position.x", "curve": {"keys": []}}]})",
                R"(tracks/0/property: unknown property "position.x" (expected localPosition, )"
                R"(localEulerAngles or localScale followed by .x, .y or .z))"},
        BadClip{R"({"name": "a", "tracks": [{"property": "localScale.x"}]})",
                R"(tracks/0: missing "curve")"},
        BadClip{R"({"name": "a", "tracks": [{"property": "localScale.x", "curve": {"keys": []}}]})",
                "tracks/0/curve: a track's curve needs at least one key"},
        BadClip{R"({"name": "a", "tracks": [{"path": "Tail/", "property": "localScale.x",
                    "curve": {"linear": [[0, 1]]}}]})",
                R"(tracks/0/path: object path "Tail/" has an empty name (write names joined by )"
                R"(single '/'))"},
        BadClip{R"({"name": "a", "tracks": [
                    {"path": "T", "property": "localScale.x", "curve": {"linear": [[0, 1]]}},
                    {"path": "T", "property": "localScale.x", "curve": {"linear": [[0, 2]]}}]})",
                R"(tracks/1: drives "T" localScale.x like tracks/0)"},
        BadClip{R"({"name": "a", "tracks": [
                    {"property": "localScale.x", "curve": {"linear": [[0, 1]]}},
                    {"property": "localScale.y", "curve": {"linear": [[0, 1], [1, "x"]]}}]})",
                "tracks/1/curve/linear/1/1: expected a number, found a string"}),
    [](const auto& info) { return test_support::IndexedCaseName(info, info.param.message); });

}  // namespace
}  // namespace engine
