#pragma once
#include <string>
#include <vector>

#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

struct LevelData;

// A cell of the runway: its floor pieces from start to end. The last floor marks where the
// path leaves the cell.
class RunwayCell : public engine::Component {
  MS_COMPONENT(RunwayCell)
  static constexpr float RUNWAY_FLOOR_LENGTH = 4.0f;
  static constexpr std::string_view kFloorTemplate = "Prefab/RunwayFloor";

  engine::Ref<engine::SceneObject> FloorAnchor;
  std::vector<engine::Ref<engine::SceneObject>> Floors;

  // Number of floors × RUNWAY_FLOOR_LENGTH.
  virtual float CellLength() const;
  // Authoring operations (the game never calls them): append a floor from
  // kFloorTemplate under FloorAnchor (the cell itself when unset) at local z = k × 4, or
  // destroy the last one at once.
  virtual void AddFloor();
  virtual void RemoveFloor();
  // The world position of the last floor; none when the cell has no floor.
  virtual std::vector<engine::Vec3> GetRoadPoints() const;

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  // The world position of the last floor, if there is a live one.
  bool LastFloorPosition(engine::Vec3& out) const;
};

// The last cell of an endless level: fixed length, holds the egg.
class EndlessCell final : public RunwayCell {
 public:
  static constexpr std::string_view kTypeName = "EndlessCell";
  std::string_view TypeName() const override { return kTypeName; }
  static constexpr float kLength = 32.5f;

  // The direct child named "Egg", found on creation (empty, after a log line, when the
  // cell has none).
  engine::Ref<engine::SceneObject> Egg;

  float CellLength() const override { return kLength; }
  void AddFloor() override {}
  void RemoveFloor() override {}
  // The cell's own world position, then that of its last floor.
  std::vector<engine::Vec3> GetRoadPoints() const override;

 protected:
  void OnCreate() override;
};

// The track of a level, built from the level table's cells.
class Runway final : public engine::Component {
  MS_COMPONENT(Runway)
  static constexpr std::string_view kCellFolder = "Prefab/RunwayCells/";
  static constexpr std::string_view kFallbackCell = "Prefab/RunwayCells/0_00";

  std::vector<engine::Ref<RunwayCell>> Cells;

  // Adds one cell per entry of data.Cell (one random candidate each) after the cells
  // already listed, then takes the road points of all cells.
  void ApplyLevelData(const LevelData& data);
  // Instantiates the cell template of `id` (the fallback cell when none loads) and places
  // it after the others along the runway's local +z.
  void AddCell(const std::string& id);
  // Destroys every cell's object (end of frame) and empties Cells; length and road
  // points stay.
  void ClearCell();
  float Length() const { return _length; }
  // A fresh copy at each call.
  std::vector<engine::Vec3> RoadPoints() const { return _roadPoints; }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate() override;  // debug lines between road points

 private:
  float _length = 0.0f;
  std::vector<engine::Vec3> _roadPoints;
};
