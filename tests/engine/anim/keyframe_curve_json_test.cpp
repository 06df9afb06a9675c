/*
 * Checks that KeyframeCurveFromJson turns JSON into the curve it describes and refuses bad input
 * with an exact message. Good input goes through Parse, whose result is compared with a curve
 * built in code; one test also sends a curve through KeyframeCurveToJson, text and back. Bad input
 * comes from a table of BadCurve rows, and one parameterised test body checks each row's message
 * and that the target curve kept its old value.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/keyframe_curve.h"
#include "tests/support/case_name.h"

namespace engine {
namespace {

using nlohmann::json;

// A refused text is reported here with the reader's own message, but the test goes on with
// whatever curve holds, so the caller's comparisons may fail as well.
KeyframeCurve Parse(const char* text) {
  KeyframeCurve curve;
  std::string error;
  EXPECT_TRUE(KeyframeCurveFromJson(json::parse(text), curve, error)) << error;
  return curve;
}

TEST(KeyframeCurveJsonTest, ReadsArrayAndObjectKeysWithWrapModes) {
  const KeyframeCurve fromArrays =
      Parse(R"({"keys": [[0, 1, 2, 3], [1.5, -1, 4, 5]], "pre": "repeat", "post": "pingpong"})");
  EXPECT_EQ(fromArrays,
            KeyframeCurve({{0, 1, 2, 3}, {1.5f, -1, 4, 5}}, WrapMode::Repeat, WrapMode::PingPong));

  // Tangents left out of an object key read as 0, so these keys become {0, 1, 0, 3} and {2, 0, -1,
  // 0}.
  const KeyframeCurve fromObjects =
      Parse(R"({"keys": [{"t": 0, "v": 1, "out": 3}, {"t": 2, "v": 0, "in": -1}]})");
  EXPECT_EQ(fromObjects, KeyframeCurve({{0, 1, 0, 3}, {2, 0, -1, 0}}));
  EXPECT_EQ(fromObjects.PreWrap(), WrapMode::Hold);
  EXPECT_EQ(fromObjects.PostWrap(), WrapMode::Hold);

  EXPECT_TRUE(Parse(R"({"keys": []})").Empty());
}

TEST(KeyframeCurveJsonTest, LinearShorthandMatchesLinearCurve) {
  const KeyframeCurve curve = Parse(R"({"linear": [[0, 0], [1, 1], [3, 0]], "post": "hold"})");
  EXPECT_EQ(curve, KeyframeCurve::Linear({{0, 0}, {1, 1}, {3, 0}}));
  EXPECT_EQ(curve.Evaluate(0.25f), 0.25f);
}

TEST(KeyframeCurveJsonTest, WrittenCurveReadsBackEqual) {
  // 0.1f has no exact binary form, so equality after the trip through text needs enough digits
  // written to restore the same float. The two wrap modes differ so that swapping them would show.
  const KeyframeCurve original({{0, 1, 2, 3}, {0.1f, 5, 6, 7}, {2, 0, 0, 0}}, WrapMode::PingPong,
                               WrapMode::Repeat);
  KeyframeCurve read;
  std::string error;
  ASSERT_TRUE(KeyframeCurveFromJson(json::parse(KeyframeCurveToJson(original).dump()), read, error))
      << error;
  EXPECT_EQ(read, original);
}

struct BadCurve {
  const char* text;
  const char* message;  // the whole message, so the place it names is checked too
};

class KeyframeCurveJsonErrorTest : public ::testing::TestWithParam<BadCurve> {};

TEST_P(KeyframeCurveJsonErrorTest, NamesWhatIsWrongAndLeavesTheCurveAlone) {
  // Starting from a curve that is not empty matters: a reader that cleared or partly filled its
  // target before failing would otherwise go unnoticed.
  const KeyframeCurve before = KeyframeCurve::Constant(9.0f);
  KeyframeCurve curve = before;
  std::string error;
  EXPECT_FALSE(KeyframeCurveFromJson(json::parse(GetParam().text), curve, error));
  EXPECT_EQ(error, GetParam().message);
  EXPECT_EQ(curve, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyframeCurveJsonErrorTest,
    ::testing::Values(
        BadCurve{R"([[0, 0, 0, 0]])",
                 R"(expected a curve {"keys": [...]} or {"linear": [...]}, found an array)"},
        BadCurve{R"({"keys": [[0, 0, 0, 0], [0.5, 1, 0, 0], [0.5, 2, 0, 0]]})",
                 "keys/2: time 0.5 is not after the previous key's time 0.5 (keys must be in "
                 "increasing time order)"},
        BadCurve{R"({"linear": [[1, 0], [0.25, 1]]})",
                 "linear/1: time 0.25 is not after the previous key's time 1 (keys must be in "
                 "increasing time order)"},
        BadCurve{R"({"keys": [[0, "1", 0, 0]]})", "keys/0/1: expected a number, found a string"},
        BadCurve{R"({"keys": [[true, 1, 0, 0]]})", "keys/0/0: expected a number, found a boolean"},
        BadCurve{R"({"keys": [[0, 1, 0]]})",
                 "keys/0: expected [time, value, inTangent, outTangent], found an array of 3"},
        BadCurve{R"({"keys": [{"t": 0}]})", R"(keys/0: missing "v")"},
        BadCurve{R"({"keys": [{"t": 0, "v": 1, "slope": 1}]})",
                 R"(keys/0/slope: unknown field "slope" (expected "t", "v", "in", "out"))"},
        BadCurve{R"({"keys": [{"t": 0, "v": null}]})", "keys/0/v: expected a number, found null"},
        BadCurve{R"({"keys": 3})", "keys: expected an array of keys, found a number"},
        BadCurve{R"({"linear": [[0, 0], [1]]})",
                 "linear/1: expected [time, value], found an array of 1"},
        BadCurve{R"({"keys": [], "post": "bounce"})",
                 R"(post: unknown wrap mode "bounce" (expected "hold", "repeat" or "pingpong"))"},
        BadCurve{R"({"keys": [], "pre": 1})",
                 "pre: expected a wrap mode (a string), found a number"},
        BadCurve{R"({"keys": [], "linear": []})", R"(give either "keys" or "linear", not both)"},
        BadCurve{R"({"post": "hold"})", R"(missing "keys" (or "linear"))"},
        BadCurve{R"({"keys": [], "loop": true})",
                 R"(loop: unknown field "loop" (expected "keys", "linear", "pre", "post"))"},
        BadCurve{R"({"keys": [[0, 1e39, 0, 0]]})", "keys/0/1: number out of range"}),
    [](const auto& info) { return test_support::IndexedCaseName(info, info.param.message); });

}  // namespace
}  // namespace engine
