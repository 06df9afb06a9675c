#include "track/hymen.h"

#include <algorithm>
#include <string>

#include "device/sound_cues.h"
#include "effects/effect.h"
#include "engine/colliders/collider.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "game/game.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

namespace {
constexpr float kDrawnRadius = 0.5f;  // the formation shrinks to about this radius
constexpr float kBlastSeconds = 2.0f;
}  // namespace

void Hymen::VisitFields(engine::FieldVisitor& v) {
  v.Field("Num", Num);
  v.Field("Anchor", Anchor);
  v.Field("RushPoint", RushPoint);
  v.Field("Animator", Animator);
  v.Field("BorkenObj", BorkenObj);
  v.Field("Text", Text);
}

void Hymen::OnStart() {
  // Room for a full swarm's members, and for the swarm under the anchor, taken before the
  // frame in which the swarm arrives.
  _sperms.reserve(ShoalSperm::kMaxMembers);
  if (SceneObject* anchor = Anchor.Get()) anchor->ReserveChildren(anchor->ChildCount() + 1);
  // The rush's and the break's timers live on this object at the same time.
  Owner().ReserveMoreComponents(2);
}

void Hymen::OnUpdate() {
  if (engine::TextLabel* text = Text.Get()) text->SetText(std::to_string(Num));
}

void Hymen::OnTriggerEntry(engine::Collider& other) {
  if (_processing) return;
  Sperm* sperm = other.Owner().GetComponent<Sperm>();
  if (sperm == nullptr) return;
  ShoalSperm* shoal = sperm->Shoal.Get();
  if (shoal == nullptr) return;
  _processing = true;

  _shoal = shoal;
  shoal->Pause();
  shoal->CanOpt = false;

  const SceneObject* shoal_anchor = shoal->ShoalAnchor.Get();
  _anchorStart = shoal_anchor != nullptr ? shoal_anchor->LocalPosition() : Vec3(0.0f);
  _startZ = shoal->Owner().Position().z;
  const SceneObject* anchor = Anchor.Get();
  _zDistance = (anchor != nullptr ? anchor->Position().z : _startZ) - _startZ;

  const float r = shoal->CurRadius();
  _sperms.assign(shoal->Members().begin(), shoal->Members().end());
  for (const Ref<Sperm>& ref : _sperms) {
    Sperm* member = ref.Get();
    if (member == nullptr) continue;
    member->SetSpeed(kRushSpeed);
    member->OnMoveComplete = [ref] {
      if (Sperm* self = ref.Get()) self->SetSpeed(1.0f);
    };
    // r is at least one member's radius here: the entering member is in the swarm.
    if (r > 0.0f) member->SetTargetLocalPos(member->Owner().LocalPosition() * (kDrawnRadius / r));
  }

  Ref<Hymen> self(this);
  MonoTimer::Start(
      _zDistance / kRushSpeed + 0.1f,
      [self](float p) {
        if (Hymen* hymen = self.Get()) hymen->Rush(p);
      },
      [self] {
        if (Hymen* hymen = self.Get()) hymen->Arrive();
      },
      &Owner());
}

void Hymen::Rush(float p) {
  ShoalSperm* shoal = _shoal.Get();
  if (shoal == nullptr) return;
  // The steering offset returns to the centre line while the swarm is carried forward.
  if (SceneObject* shoal_anchor = shoal->ShoalAnchor.Get()) {
    shoal_anchor->SetLocalPosition(_anchorStart * p);
  }
  SceneObject& swarm = shoal->Owner();
  const Vec3 at = swarm.Position();
  swarm.SetPosition(Vec3(at.x, at.y, _startZ + (1.0f - p) * _zDistance));
}

void Hymen::Arrive() {
  ShoalSperm* shoal = _shoal.Get();
  if (shoal == nullptr) return;
  if (SceneObject* shoal_anchor = shoal->ShoalAnchor.Get()) {
    shoal_anchor->SetLocalPosition(Vec3(0.0f));
  }
  SceneObject& swarm = shoal->Owner();
  const Vec3 at = swarm.Position();
  swarm.SetPosition(Vec3(at.x, at.y, _startZ + _zDistance));
  if (SceneObject* anchor = Anchor.Get()) swarm.SetParent(anchor, true);
  if (engine::Animator* animator = Animator.Get()) animator->SetEnabled(true);

  Ref<Hymen> self(this);
  _breakTimer = MonoTimer::Start(
      kBreakDelay, nullptr,
      [self] {
        if (Hymen* hymen = self.Get()) hymen->Break();
      },
      &Owner());

  // Num is read once here. The oldest members die first, 0.95 / Num seconds apart; each
  // timer lives on its member, so a member destroyed meanwhile is skipped and not counted.
  const int32_t num = Num;
  const int32_t kills = std::min<int32_t>(num, static_cast<int32_t>(_sperms.size()));
  for (int32_t i = 0; i < kills; ++i) {
    const Ref<Sperm> member = _sperms[static_cast<size_t>(i)];
    if (!member) continue;  // no scope left: a timer without one would outlive it
    const float delay = static_cast<float>(i) * (kKillSpan / static_cast<float>(num));
    // The step names its member by its place in _sperms, which is written once, when the
    // swarm enters: a reference and an index are small enough to be stored without
    // allocating.
    const auto index = static_cast<uint32_t>(i);
    MonoTimer::Start(
        delay, nullptr,
        [self, index] {
          if (Hymen* hymen = self.Get()) hymen->KillMember(hymen->_sperms[index]);
        },
        Ref<SceneObject>(&member->Owner()));
  }
}

void Hymen::KillMember(const Ref<Sperm>& member) {
  Sperm* sperm = member.Get();
  if (sperm == nullptr) return;
  Game::RecordMemberLoss(MemberLoss::Barrier);
  sperm->Kill();
  --Num;
  const ShoalSperm* shoal = _shoal.Get();
  if (shoal == nullptr || shoal->SpermCount() <= 0) {
    // Wiped out while held: the barrier stays standing and the break never comes.
    if (MonoTimer* timer = _breakTimer.Get()) timer->Destroy();
    if (engine::Animator* animator = Animator.Get()) animator->SetEnabled(false);
  }
}

void Hymen::Break() {
  ShoalSperm* shoal = _shoal.Get();
  if (shoal == nullptr) return;
  Game* game = Game::Instance();
  shoal->Owner().SetParent(game != nullptr ? &game->Owner() : nullptr, true);
  shoal->Move();
  shoal->CanOpt = true;
  if (SceneObject* broken = BorkenObj.Get()) broken->SetActive(false);
  PlayCue(SoundCue::BarrierPaid);
  const SceneObject* rush_point = RushPoint.Get();
  Effect::Play(Effect::Types::effcet_blast,
               rush_point != nullptr ? rush_point->Position() : Owner().Position(), kBlastSeconds,
               nullptr);
  // Every member counts as fresh: the whole swarm is scattered anew over the full disk.
  for (const Ref<Sperm>& ref : shoal->Members()) {
    if (Sperm* member = ref.Get()) member->LastShoalRadius = 0.0f;
  }
  shoal->SpreadOut(0.0f);
}
