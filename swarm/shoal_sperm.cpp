#include "swarm/shoal_sperm.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

#include "engine/components/camera.h"
#include "engine/debug/debug_draw.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "swarm/camera_ctrl.h"
#include "swarm/sperm.h"

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

namespace {
// π × RADIUS², the area of one member's disk, and π, as the formation radius uses them.
constexpr float kMemberDiskArea = 1.7671459f;
constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = 0.017453292f;
}  // namespace

float ShoalSperm::FormationRadius(int n) {
  // In this order, in 32-bit floats: n × area, ÷ π, square root.
  const float area = static_cast<float>(n) * kMemberDiskArea;
  return std::sqrt(area / kPi);
}

void ShoalSperm::VisitFields(engine::FieldVisitor& v) {
  v.Field("SpermTemplate", SpermTemplate);
  v.Field("ShoalAnchor", ShoalAnchor);
  v.Field("CanOpt", CanOpt);
  v.Field("Speed", Speed);
  v.Field("MaxOffset", MaxOffset);
  v.Field("OffsetSpeed", OffsetSpeed);
  v.Field("TailMats", TailMats);
  v.Field("Text", Text);
}

void ShoalSperm::OnStart() {
  // The room SpreadOut needs for a full swarm, taken now rather than in a frame.
  _sperms.reserve(kMaxMembers);
  _spreadTargets.reserve(kMaxMembers);
  _spreadFresh.reserve(kMaxMembers);
  GameEvent<GEvent>::Add(GEvent::GamingInputMove,
                         EventHandler::Of(this, &ShoalSperm::on_GamingInputMove));
  _registered = true;
}

void ShoalSperm::OnDestroy() {
  if (!_registered) return;
  GameEvent<GEvent>::Remove(GEvent::GamingInputMove,
                            EventHandler::Of(this, &ShoalSperm::on_GamingInputMove));
  _registered = false;
}

std::vector<Ref<Sperm>> ShoalSperm::Sperms() const {
  return _sperms;
}

void ShoalSperm::AddSperm() {
  if (SpermCount() > kMaxMembers - 1) return;
  SceneObject* anchor = ShoalAnchor.Get();
  if (anchor == nullptr || !SpermTemplate) {
    engine::Log("ShoalSperm on \"" + Owner().Name() + "\": cannot add a member without " +
                (anchor == nullptr ? "ShoalAnchor" : "SpermTemplate"));
    return;
  }
  SceneObject* object = TakeSpare();
  if (object != nullptr) {
    // As Instantiate ends: under the parent with the template's own local placement, then
    // the template's own activation.
    const bool active = _spareActive[_nextSpare - 1];
    object->SetParent(anchor, false);
    object->SetActive(active);
  } else {
    object = engine::Instantiate(GetWorld(), *SpermTemplate, anchor);
  }
  if (object == nullptr) return;  // the template's errors are logged by Instantiate
  Sperm* sperm = object->GetComponent<Sperm>();
  if (sperm == nullptr) {
    engine::Log(SpermTemplate->SourceName() + ": /: the member template has no Sperm at its root");
    GetWorld().DestroyNow(object);
    return;
  }
  object->SetLocalPosition(Vec3(0.0f));
  sperm->Shoal = this;
  sperm->SetAni(0);
  _sperms.emplace_back(sperm);
  sperm->DoScale();
}

SceneObject* ShoalSperm::TakeSpare() {
  while (_nextSpare < _spares.size()) {
    SceneObject* spare = _spares[_nextSpare++].Get();
    if (spare != nullptr) return spare;
  }
  return nullptr;
}

void ShoalSperm::WarmMembers(int count) {
  if (!SpermTemplate) return;
  engine::World& world = GetWorld();
  SceneObject* holder = _spareHolder.Get();
  if (holder == nullptr) {
    holder = world.CreateObject("SpareMembers", Owner().Parent());
    holder->SetActive(false);
    _spareHolder = Ref<SceneObject>(holder);
  }
  _spares.erase(_spares.begin(), _spares.begin() + static_cast<std::ptrdiff_t>(_nextSpare));
  _spareActive.erase(_spareActive.begin(),
                     _spareActive.begin() + static_cast<std::ptrdiff_t>(_nextSpare));
  _nextSpare = 0;
  _spares.reserve(static_cast<size_t>(std::max(count, 0)));
  while (SpareCount() < count) {
    engine::InstantiateResult built = engine::BuildInactive(world, *SpermTemplate, nullptr, false);
    if (built.root == nullptr) return;  // a broken template: AddSperm reports it at each add
    built.root->SetParent(holder, false);
    // The animation parameter a joining member is given (AddSperm), set now: its first
    // setting makes the animator's entry, which then need not be made in a frame.
    if (Sperm* sperm = built.root->GetComponent<Sperm>()) sperm->SetAni(0);
    _spares.emplace_back(built.root);
    _spareActive.push_back(built.authored_active);
  }
}

int ShoalSperm::SpareCount() const {
  int n = 0;
  for (size_t i = _nextSpare; i < _spares.size(); ++i) {
    if (_spares[i]) ++n;
  }
  return n;
}

void ShoalSperm::RemoveSperm(Sperm* sperm) {
  if (sperm == nullptr) return;
  auto it = std::find_if(_sperms.begin(), _sperms.end(),
                         [sperm](const Ref<Sperm>& member) { return member.Get() == sperm; });
  if (it == _sperms.end()) return;
  _sperms.erase(it);
  // Deferred: until the end of the frame the object still exists with its member.
  GetWorld().Destroy(&sperm->Owner());
}

void ShoalSperm::SpreadOut(std::optional<float> lastShoalRadius) {
  if (lastShoalRadius) _lastShoalRadius = *lastShoalRadius;
  DropDestroyedMembers();
  const int count = SpermCount();
  const float radius = FormationRadius(count);

  int fresh_count = 0;
  for (const Ref<Sperm>& member : _sperms) {
    if (member->LastShoalRadius == 0.0f) ++fresh_count;
  }
  const float fresh_radius = FormationRadius(fresh_count);

  // Targets in list order; fresh members are drawn first (in list order), so the random
  // draws do not depend on where the placed members stand.
  std::vector<Vec3>& targets = _spreadTargets;
  std::vector<bool>& fresh = _spreadFresh;
  targets.assign(_sperms.size(), Vec3(0.0f));
  fresh.assign(_sperms.size(), false);
  for (size_t i = 0; i < _sperms.size(); ++i) {
    Sperm& member = *_sperms[i];
    if (member.LastShoalRadius != 0.0f) continue;
    fresh[i] = true;
    const float angle = engine::RandomFloat(0.0f, 360.0f) * kDegToRad;
    const float u = engine::RandomFloat(0.0f, 1.0f);
    targets[i] = Vec3(u * fresh_radius * std::cos(angle), 0.0f, u * fresh_radius * std::sin(angle));
    member.LastShoalRadius = radius;
  }
  const float growth = radius - _lastShoalRadius;
  for (size_t i = 0; i < _sperms.size(); ++i) {
    if (fresh[i]) continue;
    // From where the member stands now, not from its last target.
    const Vec3 p = _sperms[i]->Owner().LocalPosition();
    targets[i] = p + engine::Normalize(p) * growth;
  }
  if (count > 0) {
    Vec3 sum(0.0f);
    for (const Vec3& t : targets) sum += t;
    const Vec3 mean = sum / static_cast<float>(count);
    for (size_t i = 0; i < _sperms.size(); ++i) _sperms[i]->SetTargetLocalPos(targets[i] - mean);
  }
  _lastShoalRadius = radius;
}

void ShoalSperm::Move(std::vector<Vec3> path) {
  _path = std::move(path);
  _curMoveIndex = 1;
  if (!_path.empty()) Owner().SetPosition(_path[0]);
  Move();
}

void ShoalSperm::Move() {
  _isMove = true;
  SetEveryAni(1);
}

void ShoalSperm::Pause() {
  _isMove = false;
  SetEveryAni(0);
}

void ShoalSperm::SetEveryAni(int value) {
  for (const Ref<Sperm>& member : _sperms) {
    if (Sperm* sperm = member.Get()) sperm->SetAni(value);
  }
}

void ShoalSperm::DropDestroyedMembers() {
  // A member whose object went by other means than RemoveSperm (its whole branch was
  // destroyed) leaves the list; the next frame re-forms the swarm for it.
  std::erase_if(_sperms, [](const Ref<Sperm>& member) { return !member; });
}

void ShoalSperm::OnUpdate() {
  DropDestroyedMembers();
  CheckFormation();
  if (engine::TextLabel* label = Text.Get()) label->SetText(std::to_string(SpermCount()));
  FollowPath();
}

void ShoalSperm::CheckFormation() {
  // Members added and removed in one frame without a change of count run no pass.
  if (SpermCount() == _lastSpermCount) return;
  SpreadOut();
  _lastSpermCount = SpermCount();
  ApplyTailMaterial();
}

void ShoalSperm::ApplyTailMaterial() {
  if (TailMats.empty()) return;  // nothing authored: the tails keep their own material
  const int count = SpermCount();
  size_t index = count < kTailMatThreshold1 ? 0 : count < kTailMatThreshold2 ? 1 : 2;
  // Fewer entries than the count needs: the last one there is.
  index = std::min(index, TailMats.size() - 1);
  const std::shared_ptr<engine::Material>& material = TailMats[index];
  for (const Ref<Sperm>& member : _sperms) {
    if (engine::MeshRenderer* tail = member->TailRenderer.Get()) tail->SetSharedMaterial(material);
  }
}

void ShoalSperm::FollowPath() {
  if (!_isMove || _curMoveIndex >= static_cast<int>(_path.size())) return;
  SceneObject& self = Owner();
  const auto i = static_cast<size_t>(_curMoveIndex);
  const Vec3 pos = self.Position();
  const Vec3 behind = _path[i - 1] - pos;
  const Vec3 ahead = _path[i] - pos;
  if (glm::dot(behind, ahead) > 0.0f) {
    // Both road points lie behind: point i is passed. This frame does not advance.
    ++_curMoveIndex;
    if (_curMoveIndex >= static_cast<int>(_path.size())) {
      GameEvent<GEvent>::Dispatch(GEvent::GameShoalMoveEndless,
                                  EventPayload(Ref<ShoalSperm>(this)));
      return;
    }
    self.LookAt(_path[static_cast<size_t>(_curMoveIndex)], Vec3(0.0f, 1.0f, 0.0f));
    if (_curMoveIndex == static_cast<int>(_path.size()) - 1) EndCameraVisualAngle();
    return;
  }
  // Along the segment's direction, so a sideways distance from it is carried unchanged.
  const Vec3 direction = engine::Normalize(_path[i] - _path[i - 1]);
  self.SetPosition(pos + direction * GetWorld().FrameTime() * Speed);
}

void ShoalSperm::EndCameraVisualAngle() {
  if (!_followCamera) return;
  if (CameraCtrl* ctrl = _followCamera()) ctrl->EndVisualAngle();
}

float ShoalSperm::ScreenWidth() const {
  // The screen the input was measured on (a replay's recorded one), as the drag was.
  return engine::PointerInput::Of(GetWorld()).InputScreenSize().x;
}

void ShoalSperm::on_GamingInputMove(EventPayload para) {
  if (!CanOpt) return;
  engine::Vec2 delta(0.0f);
  try {
    delta = PayloadAs<engine::Vec2>(para);
  } catch (const std::bad_any_cast&) {
    engine::Log("ShoalSperm on \"" + Owner().Name() +
                "\": GamingInputMove carries no Vec2 pointer movement; ignored");
    return;
  }
  const float dx = delta.x;
  if (dx == 0.0f) return;  // the vertical movement is never used
  SceneObject* anchor = ShoalAnchor.Get();
  if (anchor == nullptr) return;
  const float width = ScreenWidth();
  // Innermost first, in 32-bit floats; the width cancels: |dx| × MaxOffset × OffsetSpeed / 375.
  const float step =
      MaxOffset *
      (((OffsetSpeed * (std::abs(dx) / width)) * (width / kReferenceScreenWidth)) * 2.0f);
  const Vec3 local = anchor->LocalPosition();
  float x = dx > 0.0f ? local.x + step : local.x - step;
  if (x < -MaxOffset) {
    x = -MaxOffset;
  } else if (x > MaxOffset) {
    x = MaxOffset;
  }
  anchor->SetLocalPosition(Vec3(x, local.y, local.z));
}

void ShoalSperm::OnLateUpdate() {
  if (_lastShoalRadius <= 0.0f || !engine::DebugDraw::Of(GetWorld()).enabled) return;
  if (SceneObject* anchor = ShoalAnchor.Get()) {
    engine::DebugDraw::WireSphere(anchor->Position(), _lastShoalRadius,
                                  engine::ColorRGBA{1, 0, 0, 1});
  }
}
