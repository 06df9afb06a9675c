// Every gate row of the shipped cells is a choice: a single member on the row's centre line,
// in the gap between two gates, touches at most one of them. Measured by the check's own rule.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/all_components.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "tools/gate_rows.h"

namespace {

// Builds or loads cells into a world and asks GatesOneMemberTouches which pairs of gates a body of
// a given radius can touch together. Rows made from text pin down where that answer changes, then
// the same call runs over each JSON cell in the shipped folder with the radius measured on the
// member prefab. The constructor registers the components and sets the resource root before a test
// loads anything.
class GateRows : public ::testing::Test {
 protected:
  GateRows() {
    RegisterAllComponents();
    engine::Resources::Of(world_).SetRoot(MS_RESOURCES_DIR);
  }

  engine::SceneObject* Load(const std::string& path) {
    return engine::InstantiatePath(world_, path);
  }

  // A cell of one row of two gates `width` wide whose centres stand at ±`x`.
  engine::SceneObject* Row(float x, float width, float z_right = 0.0f) {
    auto gate = [&](const char* name, float at, float z) {
      return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(at) +
             ", 0, " + std::to_string(z) + R"(], "components": [
               {"type": "BoxCollider", "isTrigger": true, "size": [)" +
             std::to_string(width) + R"(, 3, 0.4], "center": [0, 1.5, 0]},
               {"type": "Door"}]})";
    };
    const std::string text = R"({"name": "Cell", "children": [{"name": "Row", "children": [)" +
                             gate("Left", -x, 0.0f) + ", " + gate("Right", x, z_right) + "]}]}";
    // Text that does not parse gives null, which the caller asserts on; errors while instantiating
    // fail the test but still return the root.
    auto t = engine::Template::FromText(text, "row.json");
    if (!t) return nullptr;
    engine::InstantiateResult r = engine::TryInstantiate(world_, *t, nullptr, false);
    for (const std::string& e : r.errors) ADD_FAILURE() << e;
    return r.root;
  }

  float MemberRadius() {
    engine::SceneObject* member = Load("Prefab/Sperm");
    // A prefab that fails to load gives radius 0, which both callers reject.
    return member != nullptr ? MemberBodyRadius(*member) : 0.0f;
  }

  // Declared before the world, so it is destroyed after it and captures lines for the world's
  // whole life.
  engine::ScopedLogCapture log_;
  engine::World world_;
};

TEST_F(GateRows, AMemberIsSeventyHundredthsAcross) {
  EXPECT_FLOAT_EQ(MemberRadius(), 0.35f);
}

// The centres stand 2x apart, so the gap across the row is 2x - width: 1.75 and 3 leave 3.5 - 3 =
// 0.5. The last field is the expected number of shared pairs.
struct RowCase {
  const char* what;
  float x, width, z_right;
  size_t shared;
};

TEST_F(GateRows, FindsTheRowsOneMemberCanSpan) {
  // A member is 0.7 across. At x = 1.84 the gap is 0.68 and the pair is shared; at 1.86 it is 0.72
  // and is not. Gates are 0.4 deep, so a stagger of 6 leaves 5.6 free along the track, while 0.6
  // leaves only 0.2.
  const RowCase cases[] = {
      {"the old row: 3 wide at ±1.75, a 0.5 gap", 1.75f, 3.0f, 0.0f, 1},
      {"the shipped row: 2.9 wide at ±1.95, a 1.0 gap", 1.95f, 2.9f, 0.0f, 0},
      {"a gap a little narrower than a member", 1.84f, 3.0f, 0.0f, 1},
      {"a gap a little wider than a member", 1.86f, 3.0f, 0.0f, 0},
      {"staggered far along the track: two rows", 1.75f, 3.0f, 6.0f, 0},
      {"staggered within a member: one row", 1.75f, 3.0f, 0.6f, 1},
  };
  for (const RowCase& c : cases) {
    engine::SceneObject* cell = Row(c.x, c.width, c.z_right);
    ASSERT_NE(cell, nullptr) << c.what;
    const auto shared = GatesOneMemberTouches(*cell, 0.35f);
    EXPECT_EQ(shared.size(), c.shared) << c.what;
    if (!shared.empty()) {
      // Gates are named by their path below the cell's root.
      EXPECT_EQ(shared[0].first, "Row/Left") << c.what;
      EXPECT_EQ(shared[0].second, "Row/Right") << c.what;
    }
    world_.DestroyNow(cell);
  }
}

TEST_F(GateRows, NoShippedCellHasARowOneMemberSpans) {
  const float radius = MemberRadius();
  // With a radius of 0 the search below could find nothing and prove nothing.
  ASSERT_GT(radius, 0.0f);
  const std::filesystem::path cells =
      std::filesystem::path(MS_RESOURCES_DIR) / "Prefab/RunwayCells";
  int cells_with_gates = 0;
  for (const auto& file : std::filesystem::directory_iterator(cells)) {
    if (file.path().extension() != ".json") continue;
    const std::string path = "Prefab/RunwayCells/" + file.path().stem().string();
    engine::SceneObject* cell = Load(path);
    ASSERT_NE(cell, nullptr) << path;
    // With a member 200 units across every pair of gates is shared: counts the cells with rows.
    if (!GatesOneMemberTouches(*cell, 100.0f).empty()) ++cells_with_gates;
    // Failures are added without stopping, so one run lists the offending pairs of all cells.
    for (const SharedGateReach& s : GatesOneMemberTouches(*cell, radius)) {
      ADD_FAILURE() << path << ": " << s.first << " and " << s.second << " stand " << s.gap
                    << " apart";
    }
    world_.DestroyNow(cell);
  }
  // Guards against an empty pass: if the folder held few cells or the gates were not recognised,
  // the loop would report no shared pair either.
  EXPECT_GE(cells_with_gates, 30);
}

}  // namespace
