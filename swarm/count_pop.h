#pragma once
#include <string>

#include "engine/math/vec.h"
#include "engine/scene/component.h"

// The swarm's count plate pops when its number changes: the object carrying the label grows
// to `Peak` times its size and eases back over `Seconds`. Drawing only: it reads the label's
// text and writes its own object's scale, which no rule reads.
class CountPop final : public engine::Component {
  MS_COMPONENT(CountPop)

  float Peak = 1.35f;
  float Seconds = 0.25f;

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  std::string _shown;
  engine::Vec3 _restScale{1.0f, 1.0f, 1.0f};
  float _elapsed = -1.0f;  // seconds into the current pop; negative while at rest
};
