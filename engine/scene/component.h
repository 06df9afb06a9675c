#pragma once
#include <string_view>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {

class SceneObject;
class Collider;
struct Collision;
class FieldVisitor;

// Declares a component type's name (used by templates, logs and debug dumps).
#define MS_COMPONENT(Type)                                     \
 public:                                                       \
  static constexpr std::string_view kTypeName = #Type;         \
  std::string_view TypeName() const override { return kTypeName; }

// Game code is components attached to scene objects, reacting to lifecycle moments.
// What each moment guarantees:
// - OnCreate: runs once, when the component first finds its object active in the
//   hierarchy (at once for an active object; inside Instantiate for a template). Other
//   components of the same template may not have run theirs yet.
// - OnEnable / OnDisable: each time the component becomes live (created, switched on,
//   object active in the hierarchy) or stops being live.
// - OnStart: once, at the start of the first update phase after the component is live.
//   Every component of its template exists by then.
// - OnUpdate: every frame while live. OnLateUpdate: after every frame's routine steps.
// - OnDestroy: once; do not reach into the scene beyond your own object.
// - OnTriggerEntry / OnCollisionEntry: reach the component even when it is switched off.
// A deriving component calls its base's step first.
class Component : public Object {
 public:
  virtual std::string_view TypeName() const = 0;
  // Declares every authored field once; the same visitor loads templates, validates
  // them and dumps them.
  virtual void VisitFields(FieldVisitor& /*visitor*/) {}

  SceneObject& Owner() const { return *owner_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Created, switched on and on an object active in the hierarchy.
  bool IsLive() const { return live_; }

  template <class T>
  T* GetComponent() const;

  // Starts a frame routine owned by this component; its first step runs inside this
  // call. It ends when it finishes, when it is stopped, when this component is destroyed
  // or when its object goes inactive — not when the component is merely switched off.
  RoutineHandle StartRoutine(RoutineFn step);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 public:
  virtual void OnTriggerEntry(Collider& /*other*/) {}
  virtual void OnCollisionEntry(const Collision& /*collision*/) {}

 private:
  friend class World;
  friend class SceneObject;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool started_ = false;
  bool in_start_queue_ = false;
  std::vector<RoutineHandle> routines_;
};

}  // namespace engine
