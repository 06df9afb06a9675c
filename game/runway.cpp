/*
 * Builds a level's track by placing cells end to end along the runway's local z axis, then
 * collects the path through them. ApplyLevelData draws an id for each cell position, AddCell turns
 * it into a placed RunwayCell, and the road points of the live cells are then joined into one
 * list. Cell length is virtual, so an EndlessCell enters the same sum with its fixed length as
 * cells measured by their floors. References to cells and floors can go dead, so they are checked
 * before use.
 */
#include "game/runway.h"

#include "engine/debug/debug_draw.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/scene/world.h"
#include "game/level_config.h"

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

// ---- RunwayCell ----

void RunwayCell::VisitFields(engine::FieldVisitor& v) {
  v.Field("FloorAnchor", FloorAnchor, engine::Need::Optional);  // none: the cell itself
  v.Field("Floors", Floors);
}

float RunwayCell::CellLength() const {
  return static_cast<float>(Floors.size()) * RUNWAY_FLOOR_LENGTH;
}

void RunwayCell::AddFloor() {
  engine::World& world = GetWorld();
  auto floor = engine::Resources::Of(world).Load<engine::Template>(kFloorTemplate);
  if (!floor) {
    engine::Log("RunwayCell on \"" + Owner().Name() + "\": no floor template \"" +
                std::string(kFloorTemplate) + "\"");
    return;
  }
  SceneObject* anchor = FloorAnchor ? FloorAnchor.Get() : &Owner();
  SceneObject* piece = engine::Instantiate(world, *floor, anchor);
  if (piece == nullptr) return;
  // Counted before the new piece joins Floors: the first floor sits at z 0, the third at 2 × 4 =
  // 8.
  const float k = static_cast<float>(Floors.size());
  piece->SetLocalPosition(Vec3(0.0f, 0.0f, k * RUNWAY_FLOOR_LENGTH));
  Floors.emplace_back(piece);
}

void RunwayCell::RemoveFloor() {
  if (Floors.empty()) return;
  if (SceneObject* last = Floors.back().Get()) GetWorld().DestroyNow(last);
  Floors.pop_back();
}

bool RunwayCell::LastFloorPosition(Vec3& out) const {
  if (Floors.empty()) return false;
  // The point is the piece's own position, not the cell's far edge: three floors added by AddFloor
  // put it 8 along from the anchor, while CellLength gives 12.
  const SceneObject* last = Floors.back().Get();
  if (last == nullptr) return false;
  out = last->Position();
  return true;
}

std::vector<Vec3> RunwayCell::GetRoadPoints() const {
  Vec3 end(0.0f);
  if (!LastFloorPosition(end)) return {};
  return {end};
}

// ---- EndlessCell ----

void EndlessCell::OnCreate() {
  RunwayCell::OnCreate();
  Egg = Owner().FindChild("Egg");
  if (!Egg) engine::Log("EndlessCell on \"" + Owner().Name() + "\": no child \"Egg\"");
}

std::vector<Vec3> EndlessCell::GetRoadPoints() const {
  std::vector<Vec3> points = {Owner().Position()};
  Vec3 end(0.0f);
  // Without a live last floor the cell still gives one point, its own position.
  if (LastFloorPosition(end)) points.push_back(end);
  return points;
}

// ---- Runway ----

void Runway::VisitFields(engine::FieldVisitor& v) {
  v.Field("Cells", Cells);
}

namespace {

// The cell template for `id`, or null. An id that would leave the cell folder is refused
// (with the reason) by the resource loader's path check.
std::shared_ptr<engine::Template> CellTemplate(engine::Resources& resources,
                                               const std::string& id) {
  if (id.empty()) return nullptr;
  return resources.Load<engine::Template>(std::string(Runway::kCellFolder) + id);
}

}  // namespace

void Runway::AddCell(const std::string& id) {
  engine::World& world = GetWorld();
  engine::Resources& resources = engine::Resources::Of(world);
  std::shared_ptr<engine::Template> source = CellTemplate(resources, id);
  // Null stands for both an empty id and a template that did not load; either way the fallback
  // keeps the cell's place in the level.
  if (!source) {
    engine::Log("Runway: no cell template \"" +
                engine::ShortenForMessage(std::string(kCellFolder) + id) + "\"; using \"" +
                std::string(kFallbackCell) + "\"");
    source = resources.Load<engine::Template>(kFallbackCell);
    if (!source) {
      engine::Log("Runway: the fallback cell template \"" + std::string(kFallbackCell) +
                  "\" is missing too; no cell added");
      return;
    }
  }
  SceneObject* object = engine::Instantiate(world, *source, &Owner());
  if (object == nullptr) return;  // the template's errors are logged by Instantiate
  auto* cell = object->GetComponent<RunwayCell>();
  // The instance already hangs under the runway, so without the removal below it would stay in the
  // scene while missing from Cells, where ClearCell could not reach it.
  if (cell == nullptr) {
    engine::Log(source->SourceName() + ": /: a cell template needs a RunwayCell at its root");
    world.DestroyNow(object);
    return;
  }
  // Summed afresh from the live cells at each call. After cells of 3 and 5 floors the offset is 12
  // + 20 = 32, and an EndlessCell placed there makes the length 64.5.
  float offset = 0.0f;
  for (const Ref<RunwayCell>& placed : Cells) {
    if (const RunwayCell* c = placed.Get()) offset += c->CellLength();
  }
  object->SetLocalPosition(Vec3(0.0f, 0.0f, offset));
  Cells.emplace_back(cell);
  _length = offset + cell->CellLength();
}

void Runway::ApplyLevelData(const LevelData& data) {
  for (const LevelCellData& c : data.Cell) AddCell(c.Random());
  // Rebuilt from the whole of Cells, so the cells must be added first; the path starts at the
  // runway's own position.
  _roadPoints.clear();
  _roadPoints.push_back(Owner().Position());
  for (const Ref<RunwayCell>& placed : Cells) {
    if (const RunwayCell* c = placed.Get()) {
      for (const Vec3& p : c->GetRoadPoints()) _roadPoints.push_back(p);
    }
  }
}

void Runway::ClearCell() {
  for (const Ref<RunwayCell>& placed : Cells) {
    if (RunwayCell* c = placed.Get()) GetWorld().Destroy(&c->Owner());
  }
  // Emptied at once although the objects last until the end of the frame, so a following AddCell
  // starts again at offset 0.
  Cells.clear();
}

void Runway::OnUpdate() {
  const engine::ColorRGBA blue{0.0f, 0.0f, 1.0f, 1.0f};
  for (size_t i = 1; i < _roadPoints.size(); ++i) {
    engine::DebugDraw::Line(_roadPoints[i - 1], _roadPoints[i], blue);
  }
}
