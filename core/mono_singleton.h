#pragma once
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

// Base of a component type T that exists once for the whole process. The registered
// instance lives in the running world (a fresh world starts without one).
template <class T>
class MonoSingleton : public engine::Component {
 public:
  // The registered instance; created on a fresh scene object named after T when there is
  // none (or when its object has been destroyed).
  static T& Instance() {
    Slot& slot = GetSlot();
    if (T* existing = slot.instance.Get()) return *existing;
    engine::World& world = engine::World::Current();
    engine::SceneObject* object = world.CreateObject(std::string(T::kTypeName));
    T* created = object->AddComponent<T>();  // its on-creation step registers it
    if (!slot.instance) slot.instance = created;
    return *slot.instance;
  }
  static bool HasInstance() { return static_cast<bool>(GetSlot().instance); }

 protected:
  // Every deriving type runs this first in its own OnCreate. A second copy is destroyed
  // at once (only the component, not its object); the deriving type's own creation work
  // still runs on it, which is memory-safe because the world frees destroyed components
  // only at the end of the frame. Deriving types test IsAlive() before touching the scene.
  void OnCreate() override {
    Slot& slot = GetSlot();
    if (!slot.instance) {
      slot.instance = static_cast<T*>(this);
      Owner().KeepAcrossScenes();
      Owner().SetName(std::string(T::kTypeName));
    } else if (slot.instance.Get() != this) {
      GetWorld().DestroyNow(this);
    }
  }

 private:
  struct Slot {
    engine::Ref<T> instance;
  };
  static Slot& GetSlot() { return engine::World::Current().State<Slot>(); }
};
