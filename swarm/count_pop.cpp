#include "swarm/count_pop.h"

#include <algorithm>

#include "engine/components/text_label.h"
#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

void CountPop::VisitFields(engine::FieldVisitor& v) {
  v.Field("Peak", Peak);
  v.Field("Seconds", Seconds);
}

void CountPop::OnStart() {
  _restScale = Owner().LocalScale();
  if (const auto* label = Owner().GetComponent<engine::TextLabel>()) _shown = label->Text();
}

void CountPop::OnLateUpdate() {
  const auto* label = Owner().GetComponent<engine::TextLabel>();
  if (label == nullptr) return;
  if (label->Text() != _shown) {
    _shown = label->Text();
    _elapsed = 0.0f;  // a change during a pop starts it again from the peak
  } else if (_elapsed >= 0.0f) {
    _elapsed += GetWorld().FrameTime();
  } else {
    return;
  }
  const float t = Seconds > 0.0f ? std::clamp(_elapsed / Seconds, 0.0f, 1.0f) : 1.0f;
  // Out fast, back smoothly: (1 - t)^2 of the extra size is left at t.
  const float grow = 1.0f + (Peak - 1.0f) * (1.0f - t) * (1.0f - t);
  Owner().SetLocalScale(_restScale * grow);
  if (t >= 1.0f) _elapsed = -1.0f;
}
