// Templates: loading, nesting with overrides, references, and bad input that names the
// file and the JSON path.
#include "engine/resources/template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/text_label.h"
#include "engine/platform/log.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/field_visitor.h"
#include "engine/resources/resource_path.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "tests/support/case_name.h"

namespace engine {
namespace {

// Loads templates from JSON and checks the objects they make, or the message that refuses them.
// FieldProbe declares fields of many kinds and records when it was created and what its label said
// then. The fixture registers the component types and sets the resource root before a test loads
// anything; good templates come from the test data folder, bad ones mostly from inline text
// through FromText. Further tests cover which resource paths are accepted and how deep a tree may
// nest.
class FieldProbe final : public Component {
  MS_COMPONENT(FieldProbe)
  int32_t count = 0;
  float speed = 1.0f;
  bool flag = false;
  ColorRGBA tint;
  Vec3 offset{0.0f};
  Ref<TextLabel> label;
  Ref<SceneObject> target;
  std::vector<Ref<SceneObject>> items;
  int creations = 0;
  std::string label_text_at_creation;

  // The names given here are the keys a template may use; another key is an error, as the
  // unknown_field case shows with "sped". creations and label_text_at_creation are left out on
  // purpose of the list, so a template cannot set what the tests measure.
  void VisitFields(FieldVisitor& v) override {
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("flag", flag);
    v.Field("tint", tint);
    v.Field("offset", offset);
    v.Field("label", label);
    v.Field("target", target);
    v.Field("items", items);
  }

 protected:
  // Copies the label's text at this moment, so a test can tell whether the reference and the text
  // behind it were already set when creation ran. The label may be unset, hence the check.
  void OnCreate() override {
    ++creations;
    if (label) label_text_at_creation = label->Text();
  }
};

class TemplateTest : public ::testing::Test {
 protected:
  // The registry is global and this runs before each test of the fixture, so registering a type
  // again has to be harmless. The resource root belongs to the world, which is new for each test,
  // and must be set each time.
  void SetUp() override {
    ComponentRegistry::Global().Register<FieldProbe>();
    ComponentRegistry::Global().Register<TextLabel>();
    Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/engine");
  }
  // A text that does not parse gives a result with neither root nor errors. Tests that expect an
  // error message therefore need JSON that Template::FromText accepts, so that TryInstantiate is
  // what refuses it.
  InstantiateResult FromText(const std::string& text) {
    auto t = Template::FromText(text, "inline.json");
    if (!t) return {};
    return TryInstantiate(world, *t, nullptr, false);
  }
  World world;
};

TEST_F(TemplateTest, NestedTemplatesWithOverridesAndReferences) {
  SceneObject* track = InstantiatePath(world, "Prefab/Track");
  ASSERT_NE(track, nullptr);
  auto* probe = track->GetComponent<FieldProbe>();
  EXPECT_EQ(probe->count, 3);
  EXPECT_TRUE(probe->flag);
  EXPECT_FLOAT_EQ(probe->tint.r, 1.0f);
  EXPECT_NEAR(probe->tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(probe->offset, Vec3(1, 2, 3));
  EXPECT_EQ(probe->target.Get(), track->FindPath("Left/Label"));
  ASSERT_EQ(probe->items.size(), 2u);
  EXPECT_EQ(probe->items[1].Get(), track->FindChild("Right"));

  SceneObject* left = track->FindChild("Left");
  SceneObject* right = track->FindChild("Right");
  // Left and Right carry different label texts, so the overrides of one nested template must not
  // leak into the other.
  EXPECT_EQ(left->LocalPosition(), Vec3(-2, 0, 5));
  EXPECT_EQ(left->FindPath("Label")->GetComponent<TextLabel>()->Text(), "+10");
  EXPECT_EQ(right->FindPath("Label")->GetComponent<TextLabel>()->Text(), "x2");
  EXPECT_FLOAT_EQ(right->GetComponent<FieldProbe>()->speed, 9.0f);
  // The nested template's own reference resolved inside its own tree.
  EXPECT_EQ(left->GetComponent<FieldProbe>()->label.Get(),
            left->FindPath("Label")->GetComponent<TextLabel>());
  // Every value was set before creation ran; an inactive object is not created yet.
  EXPECT_EQ(left->GetComponent<FieldProbe>()->creations, 1);
  // An empty string here would mean that OnCreate ran before the label reference was resolved or
  // before the label got its text.
  EXPECT_EQ(left->GetComponent<FieldProbe>()->label_text_at_creation, "+10");
  EXPECT_EQ(right->GetComponent<FieldProbe>()->creations, 0);
  // Creation was put off, not skipped: activating the object runs OnCreate, and the count goes
  // from 0 to 1.
  right->SetActive(true);
  EXPECT_EQ(right->GetComponent<FieldProbe>()->creations, 1);
}

struct BadCase {
  const char* name;
  const char* json;
  const char* expected;  // a piece of the message: file, JSON pointer, reason
};

class BadTemplates : public TemplateTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadTemplates, NothingIsInstantiatedAndTheMessageNamesThePlace) {
  const BadCase& c = GetParam();
  // Taken before loading, so that the comparison at the end catches objects made before the error
  // was met and then left behind in the world.
  const size_t objects_before = world.LiveObjectCount();
  InstantiateResult r = FromText(c.json);
  EXPECT_EQ(r.root, nullptr);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors.front().find(c.expected), std::string::npos) << r.errors.front();
  // rfind starting at 0 can match only at index 0, so this asks whether the message begins with
  // the file name. The cycle case is let off, since its nesting goes on inside Prefab/Cycle and
  // not in the inline text.
  EXPECT_EQ(r.errors.front().rfind("inline.json", 0) == 0 || std::string(c.name) == "cycle", true)
      << r.errors.front();
  EXPECT_EQ(world.LiveObjectCount(), objects_before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTemplates,
    ::testing::Values(
        BadCase{"unknown_type", R"({"components":[{"type":"NoSuchThing"}]})",
                "/components/0/type: unknown component type \"NoSuchThing\""},
        BadCase{"unknown_field", R"({"components":[{"type":"FieldProbe","sped":1}]})",
                "/components/0/sped: unknown field \"sped\" of FieldProbe"},
        BadCase{"wrong_type", R"({"components":[{"type":"FieldProbe","count":"three"}]})",
                "/components/0/count: expected a whole number, found a string"},
        BadCase{"huge_number", R"({"components":[{"type":"FieldProbe","count":99999999999}]})",
                "/components/0/count: number out of range"},
        BadCase{"dangling", R"({"components":[{"type":"FieldProbe","target":"Nowhere"}]})",
                "/components/0/target: the reference \"Nowhere\" names no object"},
        BadCase{"wrong_component", R"({"components":[{"type":"FieldProbe","label":""}]})",
                "has no TextLabel"},
        BadCase{"bad_vector", R"({"position":[1,2],"components":[]})",
                "/position: expected [x, y, z]"},
        BadCase{"escaping_path", R"({"children":[{"template":"../secrets"}]})",
                "/children/0/template: no template loads"},
        BadCase{"missing_nested", R"({"children":[{"template":"Prefab/Nope"}]})",
                "no template loads from resource path \"Prefab/Nope\""},
        BadCase{"cycle", R"({"children":[{"template":"Prefab/Cycle"}]})", "nest too deeply"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateTest, NotJsonIsRefusedWithThePosition) {
  ScopedLogCapture log;
  // The text is 9 characters long, so column 10 is the place just past its end, where a value was
  // still expected.
  EXPECT_EQ(Template::FromText("{\"name\": ", "broken.json"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("broken.json: line 1, column 10: not valid JSON: "),
            std::string::npos)
      << log.Lines()[0];
}

struct PathCase {
  const char* path;
  bool accepted;
};

class ResourcePaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResourcePaths, OnlyPathsInsideTheResourcesFolderAreAccepted) {
  EXPECT_EQ(CheckResourcePath(GetParam().path).has_value(), GetParam().accepted) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourcePaths,
    ::testing::Values(PathCase{"Prefab/RunwayCells/0_00", true}, PathCase{"Level", true},
                      PathCase{"UI/中文", true}, PathCase{"../etc/passwd", false},
                      PathCase{"Prefab/../../x", false}, PathCase{"/etc/passwd", false},
                      PathCase{"Prefab\\x", false}, PathCase{"C:/x", false},
                      PathCase{"Prefab//x", false}, PathCase{"./x", false}, PathCase{"", false}),
    [](const auto& info) { return test_support::IndexedCaseName(info, info.param.path); });

TEST_F(TemplateTest, RefusedPathIsLoggedAndFindsNothing) {
  ScopedLogCapture log;
  EXPECT_EQ(Resources::Of(world).Load<Template>("../Prefab/Gate"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("refused"), std::string::npos);
  // The length is given because a plain C string would stop at the NUL and leave the valid path
  // "Prefab/Gate". The 13 characters are 11 for that path, the NUL and the x. This call comes
  // after the log checks, so a line it may log does not upset their count.
  const std::string with_nul("Prefab/Gate\0x", 13);
  EXPECT_FALSE(Resources::Of(world).ReadText(with_nul, {".json"}).has_value());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The parser has to get through all 20000 levels first, because a failed parse would leave errors
// empty in FromText. The refusal then comes from TryInstantiate, whose limit is 64 levels, and it
// must arrive as an error message and not as a crash.
TEST_F(TemplateTest, ATreeTooDeepIsRefusedWithoutExhaustingTheStack) {
  std::string json;
  constexpr int kDepth = 20000;
  for (int i = 0; i < kDepth; ++i) json += R"({"children":[)";
  json += "{}";
  for (int i = 0; i < kDepth; ++i) json += "]}";
  InstantiateResult r = FromText(json);
  EXPECT_EQ(r.root, nullptr);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors.front().find("nest deeper than 64 levels"), std::string::npos);
}

}  // namespace
}  // namespace engine
