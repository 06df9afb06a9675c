#include "track/door.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "device/sound_cues.h"
#include "device/vibrator.h"
#include "engine/colliders/collider.h"
#include "engine/platform/log.h"
#include "engine/resources/field_visitor.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/game.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "track/decimal_int.h"
#include "track/gate_label.h"
#include "track/gate_rule.h"

namespace {

// Adds up to `count` members. AddSperm refuses once the swarm is full, so the loop stops
// there: an operand of two billion costs at most one call per free place.
void AddMembers(ShoalSperm& shoal, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    const int before = shoal.SpermCount();
    if (before >= ShoalSperm::kMaxMembers) return;
    shoal.AddSperm();
    if (shoal.SpermCount() <= before) return;  // refused: every further call would be too
  }
}

// Removes up to `count` members, each picked at random from the list as it stands.
void RemoveRandomMembers(ShoalSperm& shoal, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    const int before = shoal.SpermCount();
    if (before <= 0) return;
    const int index = engine::RandomInt(0, before);
    shoal.RemoveSperm(shoal.Members()[static_cast<size_t>(index)].Get());
    if (shoal.SpermCount() >= before) return;  // nothing left that can be removed
  }
}

void Apply(ShoalSperm& shoal, const std::string& op, int32_t n) {
  const GateChange change = GateRule(op, n, shoal.SpermCount());
  AddMembers(shoal, change.add);
  if (change.remove > 0) Game::RecordMemberLoss(MemberLoss::Gate);
  RemoveRandomMembers(shoal, change.remove);
}

}  // namespace

void Door::VisitFields(engine::FieldVisitor& v) {
  v.Field("LabelText", LabelText);
}

void Door::OnStart() {
  const engine::TextLabel* label = LabelText.Get();
  if (label == nullptr) {
    engine::Log("Door on \"" + Owner().Name() + "\": LabelText is not set; the gate never fires");
    return;
  }
  GateLabel parts = SplitGateLabel(label->Text());
  _optStr = std::move(parts.op);
  _valueStr = std::move(parts.operand);
}

void Door::OnTriggerEntry(engine::Collider& other) {
  if (!Enabled() || _optStr.empty() || _valueStr.empty()) return;
  if (Sperm* sperm = other.Owner().GetComponent<Sperm>()) {
    SetEnabled(false);  // used up from here on, whatever follows
    ShoalSperm* shoal = sperm->Shoal.Get();
    const std::optional<int32_t> n = ParseDecimalInt32(_valueStr);
    if (!n) return;  // not a whole number: used up, no change, no vibration
    if (shoal != nullptr) Apply(*shoal, _optStr, *n);
    PlayCue(_optStr == "+" || _optStr == "x" ? SoundCue::GateGrow : SoundCue::GateShrink);
  }
  // Every entry that reaches this point vibrates, also one without a member (the gate
  // then stays armed).
  Vibrator::Instance().Vibrate(Vibration::MEDIUM);
}
