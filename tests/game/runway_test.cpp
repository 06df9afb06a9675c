/*
 * Builds runways from short cell lists and checks where the cells land, how long the runway gets
 * and which road points it gives. ApplyLevelData chooses an id for each cell, sets the cell behind
 * those already in Cells and then takes the path. AddCell and ClearCell are tried before and after
 * it, and floors are edited on a cell that stands alone. Floors are four units long, so "0_00"
 * with three floors measures 12 and "0_01" with five measures 20; these two numbers explain nearly
 * every offset below.
 */
#include "game/runway.h"

#include <gtest/gtest.h>

#include "engine/debug/debug_draw.h"
#include "engine/resources/template.h"
#include "game/level_config.h"
#include "game_fixture.h"

namespace {

using engine::Vec3;
using game_test::GameFixture;

class RunwayTest : public GameFixture {
 protected:
  RunwayTest() {
    engine::SceneObject* object = world.CreateObject("Runway");
    // The runway stands away from the world's zero, so that cell offsets, which are local, cannot
    // be mistaken for road points, which are world positions.
    object->SetLocalPosition(origin);
    runway = object->AddComponent<Runway>();
  }
  // Each inner list holds the candidates of one cell. A single candidate makes the random choice
  // certain, and an empty list is a cell without any.
  static LevelData Cells(std::vector<std::vector<std::string>> ids) {
    LevelData data;
    for (auto& candidates : ids) data.Cell.push_back(LevelCellData{std::move(candidates)});
    return data;
  }
  std::vector<float> Offsets() const {
    std::vector<float> z;
    for (const auto& cell : runway->Cells) z.push_back(cell->Owner().LocalPosition().z);
    return z;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& cell : runway->Cells) names.push_back(cell->Owner().Name());
    return names;
  }

  Vec3 origin{2.0f, 1.0f, 10.0f};
  Runway* runway = nullptr;
};

TEST_F(RunwayTest, CellsOfThreeAndFiveFloorsThenAnEndlessCell) {
  runway->ApplyLevelData(Cells({{"0_00"}, {"0_01"}, {"Endless"}}));
  // The cells start at 0, 12 and 12 + 20 = 32. The endless cell adds 32.5, which gives the length
  // of 64.5.
  EXPECT_EQ(Offsets(), (std::vector<float>{0.0f, 12.0f, 32.0f}));
  EXPECT_FLOAT_EQ(runway->Length(), 64.5f);
  EXPECT_NE(runway->Cells.back()->Owner().GetComponent<EndlessCell>(), nullptr);
  // The runway's origin, the last floor of each ordinary cell, then the endless cell's
  // origin and its last floor (authored at local z 28).
  const std::vector<Vec3> expected = {origin, origin + Vec3(0, 0, 8), origin + Vec3(0, 0, 28),
                                      origin + Vec3(0, 0, 32), origin + Vec3(0, 0, 60)};
  EXPECT_EQ(runway->RoadPoints(), expected);
}

TEST_F(RunwayTest, RoadPointsAreAFreshCopyTakenOnce) {
  runway->ApplyLevelData(Cells({{"0_00"}}));
  std::vector<Vec3> points = runway->RoadPoints();
  points[0] = Vec3(99.0f);
  points.push_back(Vec3(1.0f));
  EXPECT_EQ(runway->RoadPoints().size(), 2u);
  EXPECT_EQ(runway->RoadPoints()[0], origin);
  // Moving a cell afterwards does not move the path.
  runway->Cells[0]->Owner().SetLocalPosition(Vec3(0, 0, 50));
  EXPECT_EQ(runway->RoadPoints()[1], origin + Vec3(0, 0, 8));
}

TEST_F(RunwayTest, AnEndlessCellCountsThirtyTwoAndAHalfWhateverItsFloors) {
  // Two floors would make 8 units, yet the cell counts 32.5. The next one therefore starts at 32.5
  // and the runway ends at 32.5 + 12 = 44.5.
  runway->ApplyLevelData(Cells({{"EndlessNoEgg"}, {"0_00"}}));
  EXPECT_EQ(runway->Cells[0]->Floors.size(), 2u);
  EXPECT_EQ(Offsets(), (std::vector<float>{0.0f, 32.5f}));
  EXPECT_FLOAT_EQ(runway->Length(), 44.5f);
}

TEST_F(RunwayTest, IdsThatNameNoTemplateFallBackToTheFirstCell) {
  engine::ScopedLogCapture log;
  // In order: a name without a template, a cell without candidates, a path that climbs out, an
  // absolute path, and a template that exists but has no RunwayCell at its root.
  runway->ApplyLevelData(Cells({{"9_99"}, {}, {"../../Level"}, {"/etc/passwd"}, {"NoCell"}}));
  // Four fallbacks; the template without a RunwayCell is refused and adds nothing.
  EXPECT_EQ(Names(), (std::vector<std::string>{"0_00", "0_00", "0_00", "0_00"}));
  // The refused template leaves no gap: four cells of 12 follow each other and make 48.
  EXPECT_EQ(Offsets(), (std::vector<float>{0.0f, 12.0f, 24.0f, 36.0f}));
  EXPECT_FLOAT_EQ(runway->Length(), 48.0f);
  EXPECT_EQ(CountLines(log, "using \"Prefab/RunwayCells/0_00\""), 4);
  EXPECT_EQ(CountLines(log, "resource \"Prefab/RunwayCells/../../Level\" refused"), 1);
  EXPECT_EQ(CountLines(log, "resource \"Prefab/RunwayCells//etc/passwd\" refused"), 1);
  EXPECT_EQ(CountLines(log, "NoCell.json: /: a cell template needs a RunwayCell at its root"), 1);
}

TEST_F(RunwayTest, NewCellsGoAfterCellsAlreadyListed) {
  // These two cells take 20 + 12 = 32 units, so the new cell starts at 32 and the runway ends at
  // 44. They also give road points, at 16 and at 20 + 8 = 28, before the new cell's at 32 + 8 =
  // 40.
  runway->AddCell("0_01");
  runway->AddCell("0_00");
  runway->ApplyLevelData(Cells({{"0_00"}}));
  EXPECT_EQ(Offsets(), (std::vector<float>{0.0f, 20.0f, 32.0f}));
  EXPECT_FLOAT_EQ(runway->Length(), 44.0f);
  const std::vector<Vec3> expected = {origin, origin + Vec3(0, 0, 16), origin + Vec3(0, 0, 28),
                                      origin + Vec3(0, 0, 40)};
  EXPECT_EQ(runway->RoadPoints(), expected);
}

TEST_F(RunwayTest, ClearCellDestroysTheCellsAndKeepsLengthAndPath) {
  runway->ApplyLevelData(Cells({{"0_00"}, {"0_01"}}));
  // The Ref turns false once its object is destroyed, which lets the test see that ClearCell
  // empties the list now but destroys the object only with the frame.
  engine::Ref<engine::SceneObject> first(&runway->Cells[0]->Owner());
  runway->ClearCell();
  EXPECT_TRUE(runway->Cells.empty());
  // Still 12 + 20, and below still three points, the origin and one for each cell, though no cell
  // is listed any more.
  EXPECT_FLOAT_EQ(runway->Length(), 32.0f);
  EXPECT_EQ(runway->RoadPoints().size(), 3u);
  EXPECT_TRUE(first);  // at the end of the frame
  Frame();
  EXPECT_FALSE(first);
}

TEST_F(RunwayTest, TheEndlessCellFindsItsEgg) {
  runway->AddCell("Endless");
  auto* endless = runway->Cells[0]->Owner().GetComponent<EndlessCell>();
  ASSERT_NE(endless, nullptr);
  ASSERT_TRUE(endless->Egg);
  EXPECT_EQ(endless->Egg->Name(), "Egg");
  EXPECT_EQ(endless->Egg->Parent(), &endless->Owner());

  engine::ScopedLogCapture log;
  // A missing egg is reported with one line; the cell is still made.
  runway->AddCell("EndlessNoEgg");
  EXPECT_EQ(CountLines(log, "EndlessCell on \"EndlessNoEgg\": no child \"Egg\""), 1);
}

TEST_F(RunwayTest, BlueDebugLinesJoinTheRoadPoints) {
  runway->ApplyLevelData(Cells({{"0_00"}, {"0_01"}}));
  engine::DebugDraw& draw = engine::DebugDraw::Of(world);
  // Switched on before the frame that draws. Three road points, the origin and one for each cell,
  // make two lines.
  draw.enabled = true;
  Frame();
  ASSERT_EQ(draw.Lines().size(), 2u);
  const std::vector<Vec3> points = runway->RoadPoints();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(draw.Lines()[i].a, points[i]);
    EXPECT_EQ(draw.Lines()[i].b, points[i + 1]);
    EXPECT_EQ(draw.Lines()[i].color, (engine::ColorRGBA{0, 0, 1, 1}));
  }
}

TEST_F(RunwayTest, FloorsAreAddedAtFourUnitStepsAndRemovedAtOnce) {
  // This cell belongs to no runway and its object was never moved, so local and world positions
  // agree: the road point is that of the last floor, at 4.
  engine::SceneObject* object = world.CreateObject("Cell");
  auto* cell = object->AddComponent<RunwayCell>();
  cell->RemoveFloor();  // nothing to remove
  EXPECT_TRUE(cell->Floors.empty());
  EXPECT_TRUE(cell->GetRoadPoints().empty());
  cell->AddFloor();
  cell->AddFloor();
  ASSERT_EQ(cell->Floors.size(), 2u);
  EXPECT_EQ(cell->Floors[0]->LocalPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(cell->Floors[1]->LocalPosition(), Vec3(0, 0, 4));
  EXPECT_FLOAT_EQ(cell->CellLength(), 8.0f);
  EXPECT_EQ(cell->GetRoadPoints(), (std::vector<Vec3>{Vec3(0, 0, 4)}));

  engine::Ref<engine::SceneObject> last = cell->Floors[1];
  cell->RemoveFloor();
  EXPECT_FALSE(last);  // at once, not at the end of the frame
  // The child is gone from the object within the same frame, so the child count and the Floors
  // list agree at once.
  EXPECT_EQ(object->ChildCount(), 1u);
  EXPECT_EQ(cell->Floors.size(), 1u);
}

TEST_F(RunwayTest, EndlessCellsIgnoreFloorEditing) {
  runway->AddCell("Endless");
  RunwayCell* endless = runway->Cells[0].Get();
  const size_t floors = endless->Floors.size();
  endless->AddFloor();
  endless->RemoveFloor();
  EXPECT_EQ(endless->Floors.size(), floors);
}

}  // namespace
