#pragma once
#include <vector>

#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

struct LevelData;

// A cell of the runway: its floor pieces from start to end.
class RunwayCell : public engine::Component {
  MS_COMPONENT(RunwayCell)
  static constexpr float RUNWAY_FLOOR_LENGTH = 4.0f;

  engine::Ref<engine::SceneObject> FloorAnchor;
  std::vector<engine::Ref<engine::SceneObject>> Floors;

  virtual float CellLength() const;
  virtual void AddFloor();
  virtual void RemoveFloor();
  virtual std::vector<engine::Vec3> GetRoadPoints() const;

  void VisitFields(engine::FieldVisitor& v) override;
};

// The last cell of an endless level: fixed length, holds the egg.
class EndlessCell final : public RunwayCell {
 public:
  static constexpr std::string_view kTypeName = "EndlessCell";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::SceneObject> Egg;

  float CellLength() const override { return 32.5f; }
  void AddFloor() override {}
  void RemoveFloor() override {}
  std::vector<engine::Vec3> GetRoadPoints() const override;

 protected:
  void OnCreate() override;
};

// The track of a level, built from the level table's cells.
class Runway final : public engine::Component {
  MS_COMPONENT(Runway)
  std::vector<engine::Ref<RunwayCell>> Cells;

  void ApplyLevelData(const LevelData& data);
  void AddCell(const std::string& id);
  void ClearCell();
  float Length() const { return _length; }
  std::vector<engine::Vec3> RoadPoints() const { return _roadPoints; }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate() override;  // debug lines between road points

 private:
  float _length = 0.0f;
  std::vector<engine::Vec3> _roadPoints;
};
