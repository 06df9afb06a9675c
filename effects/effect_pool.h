#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/mono_timer.h"
#include "effects/effect.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

// Copies of the effect templates built ahead of their use, so that playing an effect in a
// frame builds nothing. The pool is a component on one object of its own ("EffectPool", at
// the scene root, kept across scenes); an idle copy waits under it, inactive, its components
// never created or switched off.
//
// A copy taken from the pool is brought to life as a fresh one would be: moved to the end of
// its parent's children (or of the scene's roots), given the local placement of every one of
// its objects as built, then activated, placed and timed in Effect::Play's order. Only
// templates whose every component restarts wholly when it is switched on (MeshRenderer,
// Tween) are pooled; any other effect is instantiated at each play, as before.
//
// When its time is up a copy goes back to the pool at once (switched off, under the pool's
// object) where a fresh one would be destroyed at the end of the frame; nothing of it is
// drawn in between either way. A copy destroyed with its parent is simply gone; the next
// warming builds a replacement. Its removal timer is a reusable timer on the pool's object,
// one for each copy.
class EffectPool final : public engine::Component {
  MS_COMPONENT(EffectPool)

  // The pool of the current world, made on first use.
  static EffectPool& Get();
  // The pool of the current world, or null when there is none.
  static EffectPool* Find();

  // Builds copies of `t` until there are `count` of them, in play or idle (more are built
  // on demand when a play finds none idle, which allocates). A template that is missing or
  // cannot be pooled builds nothing.
  void Warm(Effect::Types t, int count);
  // Effect::Play with a pooled copy; null when `t` is not pooled (missing, not poolable or
  // not one of Effect::Types), and the caller instantiates it.
  engine::SceneObject* Play(Effect::Types t, engine::Vec3 pos, float time,
                            engine::SceneObject* parent);

  // Ready copies of `t` (for tests and the benchmark).
  int IdleCount(Effect::Types t) const;
  // Copies of `t` built so far, in play or idle.
  int BuiltCount(Effect::Types t) const;

 private:
  static constexpr int kTypeCount = 5;  // Effect::Types from 1 to 5

  struct Placement {
    engine::Ref<engine::SceneObject> object;
    engine::Vec3 position{0.0f}, euler{0.0f}, scale{1.0f};
    bool active = true;  // below the root: its own flag as built
  };
  struct Copy {
    Effect::Types type = Effect::Types::effect_diamond;
    engine::Ref<engine::SceneObject> root;
    engine::Ref<MonoTimer> timer;
    bool authored_active = true;
    bool idle = true;
    std::vector<Placement> placements;  // the root first, then depth first
  };
  enum class Kind : uint8_t { Unknown, Pooled, NotPooled };

  static int Slot(Effect::Types t);
  // Builds one copy, inactive, at the scene root; its index, or -1 (after marking the type
  // NotPooled) when it cannot.
  int Build(Effect::Types t);
  void Restore(Copy& copy);
  // The end of a copy's time: back to the pool.
  void Park(uint32_t index);
  // An idle, living copy of `t` taken off the idle list; -1 when there is none.
  int TakeIdle(Effect::Types t);

  std::vector<Copy> copies_;
  std::array<std::vector<uint32_t>, kTypeCount> idle_;
  std::array<Kind, kTypeCount> kinds_{};
};
