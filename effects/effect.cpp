/*
 * Plays a visual effect by type, first asking the world's EffectPool for a copy and instantiating
 * the template itself when the pool gives none. Either way the caller gets an active object at the
 * given world position, and a positive time starts a timer that ends it.
 */
#include "effects/effect.h"

#include <memory>

#include "core/mono_timer.h"
#include "effects/effect_pool.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

using engine::Ref;
using engine::SceneObject;

// The strings become part of the resource path, so changing one changes which template is loaded.
// A value outside the enumeration, say 9, gives "9" and so "Effect/9".
std::string Effect::Name(Types t) {
  switch (t) {
    case Types::effect_diamond:
      return "effect_diamond";
    case Types::effect_die:
      return "effect_die";
    case Types::effcet_blast:
      return "effcet_blast";
    case Types::effect_tentacle:
      return "effect_tentacle";
    case Types::effcet_bubble:
      return "effcet_bubble";
  }
  return std::to_string(static_cast<int32_t>(t));
}

std::string Effect::ResourcePath(Types t) {
  return std::string(kPathPrefix) + Name(t);
}

SceneObject* Effect::Play(Types t, engine::Vec3 pos, float time, SceneObject* parent) {
  // Find, unlike Get, makes no pool, so without one each play instantiates.
  if (EffectPool* pool = EffectPool::Find()) {
    if (SceneObject* copy = pool->Play(t, pos, time, parent)) return copy;
  }
  engine::World& world = engine::World::Current();
  const std::string path = ResourcePath(t);
  std::shared_ptr<engine::Template> source =
      engine::Resources::Of(world).Load<engine::Template>(path);
  if (!source) {
    engine::Log("Effect.Play: no effect template at resource path \"" + path +
                "\"; nothing played");
    return nullptr;
  }
  // Keeps the template's own rotation and scale relative to the parent.
  SceneObject* copy = engine::Instantiate(world, *source, parent);
  if (copy == nullptr) return nullptr;  // the template's errors are logged by Instantiate
  copy->SetPosition(pos);
  // Templates may be stored inactive; the timer needs an active object to run on.
  copy->SetActive(true);
  if (time > 0.0f) {
    // The object may be destroyed before its time is up, so the callback holds a weak reference
    // and does nothing once that is empty.
    Ref<SceneObject> weak(copy);
    MonoTimer::Start(
        time, nullptr,
        [weak] {
          if (SceneObject* o = weak.Get()) o->GetWorld().Destroy(o);
        },
        weak);
  }
  return copy;
}
