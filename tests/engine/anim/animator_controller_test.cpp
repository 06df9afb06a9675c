/*
 * Checks how an animator controller is read from JSON and how it maps whole-number parameter
 * values to clips. The tests start from one valid controller; the error cases change a single
 * field of it and expect an exact message, with the caller's controller left untouched.
 */
#include "engine/anim/animator_controller.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;

// A controller whose fields the error cases below replace one at a time.
json Fish() {
  // Values 0 and -1 share a clip, which is allowed, and the default is not 0, so it can be told
  // from the one used when the field is absent.
  return json::parse(R"({
    "parameter": "Ani",
    "clips": {"0": "idle", "1": "swim", "2": "dash", "-1": "idle"},
    "default": 1,
    "animations": [
      {"name": "idle", "tracks": []},
      {"name": "swim", "tracks": [
        {"path": "Tail", "property": "localEulerAngles.y",
         "curve": {"linear": [[0, -20], [0.5, 20]], "post": "pingpong"}}]},
      {"name": "dash", "tracks": []}
    ]
  })");
}

TEST(AnimatorControllerTest, MapsParameterValuesToClips) {
  AnimatorController def;
  std::string error;
  ASSERT_TRUE(AnimatorControllerFromJson(Fish(), def, error)) << error;
  EXPECT_EQ(def.parameter, "Ani");
  EXPECT_EQ(def.defaultValue, 1);
  ASSERT_NE(def.ClipFor(1), nullptr);
  EXPECT_EQ(def.ClipFor(1)->name, "swim");
  // The curve runs from -20 to 20 in 0.5 s and then back. At 0.75 s it is halfway back, at 0.
  EXPECT_FLOAT_EQ(def.ClipFor(1)->Sample(0.75f)[0].value, 0.0f);
  EXPECT_EQ(def.ClipFor(-1), def.FindClip("idle"));
  EXPECT_EQ(def.ClipFor(2)->name, "dash");
  // An unmapped value gives null; it does not fall back to the clip of the default value.
  EXPECT_EQ(def.ClipFor(3), nullptr);
  EXPECT_EQ(def.FindClip("run"), nullptr);
}

// The 0 used here has a clip in Fish(), which matters because a default without a clip is an
// error.
TEST(AnimatorControllerTest, DefaultIsZeroWhenAbsent) {
  json j = Fish();
  j.erase("default");
  AnimatorController def;
  std::string error;
  ASSERT_TRUE(AnimatorControllerFromJson(j, def, error)) << error;
  EXPECT_EQ(def.defaultValue, 0);
}

// The pointer is a JSON pointer, so /animations/2/name means the name of the third animation. The
// value is JSON text, which is why a string carries its own quotes.
struct BadController {
  const char* pointer;  // the field replaced in Fish(); the field is removed when value is ""
  const char* value;
  const char* message;
};

class AnimatorControllerErrorTest : public ::testing::TestWithParam<BadController> {};

TEST_P(AnimatorControllerErrorTest, NamesThePlace) {
  json j = Fish();
  const json::json_pointer at(GetParam().pointer);
  if (std::string(GetParam().value).empty()) {
    // A pointer cannot erase its own target, so the field is removed by key from the object that
    // holds it.
    j[at.parent_pointer()].erase(at.back());
  } else {
    // Assigning through a pointer creates a key that is absent, which is how the cases for /speed,
    // /clips/1.5 and /clips/01 add a field instead of replacing one.
    j[at] = json::parse(GetParam().value);
  }
  AnimatorController def;
  def.parameter = "before";
  std::string error;
  EXPECT_FALSE(AnimatorControllerFromJson(j, def, error));
  EXPECT_EQ(error, GetParam().message);
  EXPECT_EQ(def.parameter, "before");
}

// Keys are compared as numbers, so "01" collides with "1". The JSON object keeps its keys sorted
// and "01" comes first, so the error is placed at clips/1. Renaming the third animation to swim
// also leaves clips/2 pointing at a missing dash, but the duplicate name is reported first.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorControllerErrorTest,
    ::testing::Values(
        BadController{"/parameter", "", R"(missing "parameter")"},
        BadController{"/parameter", "3", "parameter: expected a parameter name, found a number"},
        BadController{"/clips/2", R"("run")", R"(clips/2: no clip named "run" in "animations")"},
        BadController{"/clips/1.5", R"("swim")", R"(clips/1.5: "1.5" is not a whole number)"},
        BadController{"/clips/01", R"("swim")", "clips/1: value 1 is mapped twice"},
        BadController{"/clips/0", "0", "clips/0: expected a clip name, found a number"},
        BadController{"/clips", "{}",
                      R"(clips: expected an object {"<value>": "<clip name>"} with at least one )"
                      "entry, found an empty object"},
        BadController{"/default", "5", R"(default: the default value 5 has no clip in "clips")"},
        BadController{"/default", "1.5",
                      "default: expected a whole number, found a fraction or a huge number"},
        BadController{"/animations/2/name", R"("swim")",
                      R"(animations/2/name: a clip named "swim" comes earlier)"},
        BadController{"/animations/1/tracks/0/property", R"("tail.y")",
                      R"(animations/1/tracks/0/property: unknown property "tail.y" (expected )"
                      "localPosition, localEulerAngles or localScale followed by .x, .y or .z)"},
        BadController{"/speed", "1",
                      R"(speed: unknown field "speed" (expected "parameter", "clips", )"
                      R"("default", "animations", "comment"))"}),
    [](const auto& info) { return test_support::IndexedCaseName(info, info.param.message); });

}  // namespace
}  // namespace engine
