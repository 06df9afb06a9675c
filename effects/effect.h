#pragma once
#include <cstdint>
#include <string>

#include "engine/math/vec.h"
#include "engine/scene/component.h"

// Short-lived visual effects, each an authored template at "Effect/<name>". The class only
// carries Play; a played effect is an ordinary scene object, and its removal timer lives on
// the effect object itself, so destroying the effect (or its parent) earlier cancels it.
class Effect final : public engine::Component {
  MS_COMPONENT(Effect)

  enum class Types : int32_t {
    effect_diamond = 1,
    effect_die = 2,
    effcet_blast = 3,
    effect_tentacle = 4,
    effcet_bubble = 5,
  };
  static constexpr std::string_view kPathPrefix = "Effect/";

  static std::string Name(Types t);  // the enumeration's name, or the number for others
  // "Effect/" followed by Name(t).
  static std::string ResourcePath(Types t);
  // Places a copy of the effect at `pos` (world) under `parent` (scene root when null),
  // activates it and removes it `time` seconds later (never when time <= 0). A missing
  // template logs one line and returns null.
  static engine::SceneObject* Play(Types t, engine::Vec3 pos, float time,
                                   engine::SceneObject* parent);
};
