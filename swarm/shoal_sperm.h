#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "core/game_event.h"
#include "engine/assets/material.h"
#include "engine/components/text_label.h"
#include "engine/math/vec.h"
#include "engine/resources/template.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class Sperm;

// The swarm the player steers: follows the road points, keeps its members in a circular
// formation whose radius follows their number, steers on drag events.
class ShoalSperm final : public engine::Component {
  MS_COMPONENT(ShoalSperm)

  static constexpr int kMaxMembers = 251;  // AddSperm refuses above 250

  std::shared_ptr<engine::Template> SpermTemplate;
  engine::Ref<engine::SceneObject> ShoalAnchor;
  bool CanOpt = true;
  float Speed = 3.0f;
  float MaxOffset = 3.0f;
  float OffsetSpeed = 1.0f;
  std::vector<std::shared_ptr<engine::Material>> TailMats;
  engine::Ref<engine::TextLabel> Text;

  // Radius of a disk whose area is that of n member disks, in 32-bit floats.
  static float FormationRadius(int n);

  void AddSperm();
  void RemoveSperm(Sperm* sperm);
  void SpreadOut(std::optional<float> lastShoalRadius = std::nullopt);
  void Move(std::vector<engine::Vec3> path);
  void Move();
  void Pause();
  // A snapshot of the members in list order.
  std::vector<engine::Ref<Sperm>> Sperms() const;
  int SpermCount() const { return static_cast<int>(_sperms.size()); }
  float CurRadius() const { return FormationRadius(SpermCount()); }
  bool IsMoving() const { return _isMove; }

  void on_GamingInputMove(EventPayload para);

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Ref<Sperm>> _sperms;
  bool _isMove = false;
  int _lastSpermCount = 0;
  float _lastShoalRadius = 0.0f;
  std::vector<engine::Vec3> _path;
  int _curMoveIndex = 0;
};
