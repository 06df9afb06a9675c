#pragma once
#include <string>

#include "engine/math/vec.h"
#include "engine/scene/component.h"

// Short-lived visual effects, each an authored template at "Effect/<name>".
class Effect final : public engine::Component {
  MS_COMPONENT(Effect)

  enum class Types : int32_t {
    effect_diamond = 1,
    effect_die = 2,
    effcet_blast = 3,
    effect_tentacle = 4,
    effcet_bubble = 5,
  };
  static std::string Name(Types t);  // the enumeration's name, or the number for others
  // Places a copy of the effect at `pos` (world) under `parent` (scene root when null),
  // activates it and removes it `time` seconds later (never when time <= 0). A missing
  // template logs one line and returns null.
  static engine::SceneObject* Play(Types t, engine::Vec3 pos, float time,
                                   engine::SceneObject* parent);
};
