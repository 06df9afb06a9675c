#pragma once
#include <functional>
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

class CameraCtrl;
class Sperm;

// The swarm the player steers: follows the road points, keeps its members in a circular
// formation whose radius follows their number, steers on drag events.
//
// Three levels of the scene graph: the swarm's own object moves along the path and faces
// the road point ahead; ShoalAnchor, its child, carries the steering offset in its local
// x; the members are children of the anchor, placed around the anchor's origin.
class ShoalSperm final : public engine::Component {
  MS_COMPONENT(ShoalSperm)

  static constexpr int kMaxMembers = 251;  // AddSperm refuses above 250
  // Below these counts the tail uses TailMats[0], then [1]; from the second one on, [2].
  static constexpr int kTailMatThreshold1 = 50;
  static constexpr int kTailMatThreshold2 = 100;
  // A drag of this many screen pixels moves the anchor by MaxOffset × OffsetSpeed × 2.
  static constexpr float kReferenceScreenWidth = 750.0f;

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
  // Builds copies of the member template, inactive, under an inactive object of the
  // swarm's parent ("SpareMembers"), until `count` wait there: AddSperm takes the oldest
  // instead of building one in its frame. A waiting copy has never been active, so taking
  // it (under the anchor, then activated) is the end of what building a fresh one does.
  // A copy is used once; the spares go with the level.
  void WarmMembers(int count);
  int SpareCount() const;
  void RemoveSperm(Sperm* sperm);
  void SpreadOut(std::optional<float> lastShoalRadius = std::nullopt);
  void Move(std::vector<engine::Vec3> path);
  void Move();
  void Pause();
  // A snapshot of the members in list order.
  std::vector<engine::Ref<Sperm>> Sperms() const;
  // The members in list order, as they stand (a member destroyed by other means than
  // RemoveSperm stays until the next frame); adding or removing one changes it.
  const std::vector<engine::Ref<Sperm>>& Members() const { return _sperms; }
  int SpermCount() const { return static_cast<int>(_sperms.size()); }
  float CurRadius() const { return FormationRadius(SpermCount()); }
  bool IsMoving() const { return _isMove; }
  // The index of the road point being approached, and the formation radius of the last
  // pass (for the game flow's trace and for tests).
  int CurMoveIndex() const { return _curMoveIndex; }
  float LastShoalRadius() const { return _lastShoalRadius; }

  void on_GamingInputMove(EventPayload para);

  // The screen width in pixels that a drag is measured against.
  float ScreenWidth() const;

  // How the swarm finds the follow camera on its game's camera, which it lowers when it
  // turns toward the last point of its path. Set by the game that holds the swarm; without
  // it (or when it gives null) no camera moves.
  void SetFollowCamera(std::function<CameraCtrl*()> find) { _followCamera = std::move(find); }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  void DropDestroyedMembers();
  void CheckFormation();
  void ApplyTailMaterial();
  void FollowPath();
  void SetEveryAni(int value);
  void EndCameraVisualAngle();

  // The member template's root as fresh from a build, reparented and activated.
  engine::SceneObject* TakeSpare();

  std::vector<engine::Ref<Sperm>> _sperms;
  engine::Ref<engine::SceneObject> _spareHolder;
  std::vector<engine::Ref<engine::SceneObject>> _spares;  // oldest first from _nextSpare
  std::vector<bool> _spareActive;                         // each copy's authored activation
  size_t _nextSpare = 0;
  bool _isMove = false;
  int _lastSpermCount = 0;
  float _lastShoalRadius = 0.0f;
  std::vector<engine::Vec3> _path;
  // SpreadOut's per-member targets and which members are new, kept between passes.
  std::vector<engine::Vec3> _spreadTargets;
  std::vector<bool> _spreadFresh;
  int _curMoveIndex = 0;
  bool _registered = false;
  std::function<CameraCtrl*()> _followCamera;
};
