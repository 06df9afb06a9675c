// Endless markers: the first member through each records the marker's number in the
// current game's EndLessPos, once; a marker whose name is no number stays armed.
#include "track/end_less_trigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "tests/track/track_world.h"

namespace {

using engine::Vec3;
using track_test::TrackWorld;

// Passes swarm members through spawned markers and compares two pieces of state: EndLessPos in the
// current game's run-time data, and the marker's box collider, whose enabled flag stands for being
// armed. A marker gets its number from its object's name, set after the spawn and before any
// member enters. One test lets the swarm swim through under the frame loop; the others call
// OnTriggerEntry directly, so that a single condition decides each result.
class EndLessTriggerTest : public TrackWorld {
 protected:
  EndLessTrigger* MakeMarker(const std::string& name, float z) {
    engine::SceneObject* marker = Spawn("Prefab/EndlessMarker", Vec3(0, 0, z));
    marker->SetName(name);
    return marker->GetComponent<EndLessTrigger>();
  }
  static bool Armed(const EndLessTrigger* marker) {
    return marker->Owner().GetComponent<engine::BoxCollider>()->Enabled();
  }
};

TEST_F(EndLessTriggerTest, SwarmPassingMarkersTwoThreeFourEndsAtFour) {
  Game* game = MakeGame();
  ShoalSperm* shoal = MakeShoal(6, Vec3(0.0f), &game->Owner());
  std::vector<EndLessTrigger*> markers = {MakeMarker("2", 5), MakeMarker("3", 10),
                                          MakeMarker("4", 15)};
  shoal->Move({Vec3(0.0f), Vec3(0, 0, 20)});
  // Seeded with the starting value, so back() is valid on the first pass. A write that repeats the
  // current number adds no entry: the list shows the order of changes, not how many members wrote.
  std::vector<int32_t> seen{game->RunTimeData().EndLessPos};
  // 480 frames are 8 s at 60 a second; at speed 3 the 20 units of path take about 6.7 s.
  for (int i = 0; i < 60 * 8; ++i) {
    Frames(1);
    if (game->RunTimeData().EndLessPos != seen.back()) {
      seen.push_back(game->RunTimeData().EndLessPos);
    }
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 2, 3, 4}));
  for (const EndLessTrigger* marker : markers) EXPECT_FALSE(Armed(marker));
}

TEST_F(EndLessTriggerTest, MarkerWithoutANumberRecordsNothingAndStaysArmed) {
  Game* game = MakeGame();
  ShoalSperm* shoal = MakeShoal(3);
  for (const char* name : {"x3", "", "3.5", "Marker"}) {
    EndLessTrigger* marker = MakeMarker(name, 5);
    // A refused name leaves the marker armed, so all three members try it in turn, and none may
    // record anything.
    for (const auto& member : shoal->Sperms()) marker->OnTriggerEntry(BodyOf(member));
    EXPECT_TRUE(Armed(marker)) << name;
  }
  EXPECT_EQ(game->RunTimeData().EndLessPos, 0);
}

TEST_F(EndLessTriggerTest, StrangersAndSpentMarkersAreIgnored) {
  Game* game = MakeGame();
  ShoalSperm* shoal = MakeShoal(1);
  EndLessTrigger* marker = MakeMarker("7", 5);
  marker->OnTriggerEntry(Stranger());
  EXPECT_EQ(game->RunTimeData().EndLessPos, 0);
  EXPECT_TRUE(Armed(marker));
  marker->OnTriggerEntry(BodyOf(shoal->Sperms()[0]));
  EXPECT_EQ(game->RunTimeData().EndLessPos, 7);
  EXPECT_FALSE(Armed(marker));
  // A value other than 7, since a second recording of 7 over 7 would go unnoticed.
  game->RunTimeData().EndLessPos = 1;
  // The direct call bypasses the disabled collider, so the marker itself has to refuse the entry.
  marker->OnTriggerEntry(BodyOf(shoal->Sperms()[0]));
  EXPECT_EQ(game->RunTimeData().EndLessPos, 1);  // each marker counts once
}

TEST_F(EndLessTriggerTest, WithoutACurrentGameNothingIsRecordedAndTheMarkerStaysArmed) {
  ShoalSperm* shoal = MakeShoal(1);
  EndLessTrigger* marker = MakeMarker("2", 5);
  marker->OnTriggerEntry(BodyOf(shoal->Sperms()[0]));
  EXPECT_TRUE(Armed(marker));
}

}  // namespace
