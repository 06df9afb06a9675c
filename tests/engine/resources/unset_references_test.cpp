// The required references that a template leaves unset, found through the same field
// declarations that load it.
#include "engine/resources/unset_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/text_label.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/field_visitor.h"
#include "engine/resources/template.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Instantiates small templates and compares the lines FindUnsetReferences returns with the
// expected ones. NeedsProbe's VisitFields serves both steps: it loads the fields, and it marks
// which references may stay unset. Its spare and extras are optional, so a null in extras goes
// unreported, while a null in items is reported with its index.
class NeedsProbe final : public Component {
  MS_COMPONENT(NeedsProbe)
  Ref<SceneObject> target;
  Ref<TextLabel> label;
  Ref<SceneObject> spare;
  std::vector<Ref<SceneObject>> items;
  std::vector<Ref<SceneObject>> extras;
  float speed = 1.0f;

  void VisitFields(FieldVisitor& v) override {
    v.Field("target", target);
    v.Field("label", label);
    v.Field("spare", spare, Need::Optional);
    v.Field("items", items);
    v.Field("extras", extras, Need::Optional);
    v.Field("speed", speed);
  }
};

TEST(UnsetReferences, NamesTheObjectPathAndFieldOfEveryUnsetRequiredReference) {
  ComponentRegistry::Global().Register<NeedsProbe>();
  ComponentRegistry::Global().Register<TextLabel>();
  struct Case {
    const char* json;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {R"({"name": "R", "components": [{"type": "NeedsProbe", "target": "A", "label": "A"}],
           "children": [{"name": "A", "components": [{"type": "TextLabel"}]}]})",
       {}},
      {R"({"name": "R", "components": [{"type": "NeedsProbe", "label": "A"}],
           "children": [{"name": "A", "components": [{"type": "TextLabel"}]}]})",
       {"T.json: (root): NeedsProbe.target is not set"}},
      {R"({"name": "R", "children": [{"name": "A", "active": false, "children": [
           {"name": "B", "components": [{"type": "NeedsProbe", "target": "",
                                         "items": ["A", null], "extras": [null]}]}]}]})",
       {"T.json: A/B: NeedsProbe.label is not set", "T.json: A/B: NeedsProbe.items/1 is not set"}},
  };
  // In the last case A is inactive and B below it is still searched. The path A/B leaves out the
  // root's name, and an unset field on the root itself is reported under (root).
  for (const Case& c : cases) {
    World world;
    auto t = Template::FromText(c.json, "T.json");
    ASSERT_NE(t, nullptr) << c.json;
    InstantiateResult r = TryInstantiate(world, *t, nullptr, false);
    // Unset required references are no loading error: the templates that lack them must still
    // instantiate, and the search runs on the finished tree. The message calls front() on an empty
    // list only in appearance, as it is evaluated just when the check fails.
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    ASSERT_NE(r.root, nullptr);
    EXPECT_EQ(FindUnsetReferences(*r.root, "T.json"), c.lines) << c.json;
  }
}

}  // namespace
}  // namespace engine
