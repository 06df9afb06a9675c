#pragma once
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/containers/inline_list.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {

class SceneObject;
class Collider;
struct Collision;
class FieldVisitor;

// Lists of components that engine systems visit every frame (cameras, renderers, UI
// widgets…), kept by the world so that no system walks the scene or tests types per frame.
// A component type joins its lists in its constructor (JoinList); the world adds the
// component when it becomes live (or, for WhileAttached lists, as soon as it is on an
// object) and takes it out when it stops being live (or is destroyed).
using ComponentListId = uint8_t;
inline constexpr int kMaxComponentLists = 16;
enum class ListMembership : uint8_t { WhileLive, WhileAttached };
// A new list id, once per list for the whole process (keep it in a function-local static).
ComponentListId RegisterComponentList(ListMembership membership);
ListMembership MembershipOf(ComponentListId id);

// Declares a component type's name (used by templates, logs and debug dumps).
// It also tells the world which per-frame steps the type has (see StepsOf), so that the
// update passes visit only the components that do something in them.
// clang-format off
#define MS_COMPONENT(Type)                                                    \
 public:                                                                      \
  static constexpr std::string_view kTypeName = #Type;                        \
  std::string_view TypeName() const override { return kTypeName; }            \
  uint8_t PerFrameSteps() const override {                                    \
    return ::engine::StepsOf(&Type::OnUpdate, &Type::OnLateUpdate);            \
  }
// clang-format on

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
  // Which of OnUpdate (kEveryFrame) and OnLateUpdate (kAfterUpdate) the type overrides.
  static constexpr uint8_t kEveryFrame = 1;
  static constexpr uint8_t kAfterUpdate = 2;
  virtual uint8_t PerFrameSteps() const { return kEveryFrame | kAfterUpdate; }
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

  // Whether this component's type joins the list (live or not): a type test without RTTI.
  bool InList(ComponentListId id) const { return (list_mask_ & (1u << id)) != 0; }

  // Starts a frame routine owned by this component; its first step runs inside this
  // call. It ends when it finishes, when it is stopped, when this component is destroyed
  // or when its object goes inactive — not when the component is merely switched off.
  RoutineHandle StartRoutine(RoutineFn step);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 protected:
  // From the constructor of a type whose components belong in the list.
  void JoinList(ComponentListId id) { list_mask_ |= static_cast<uint16_t>(1u << id); }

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
  uint16_t list_mask_ = 0;      // the lists the type joins
  uint16_t joined_mask_ = 0;    // the lists it is in now
  uint64_t attach_serial_ = 0;  // attach order over the world: orders an object's components
  uint64_t start_serial_ = 0;   // creation order over the world: orders the OnStart calls
  // Almost always one or two: a timer runs one routine, a tween one per channel.
  InlineList<RoutineHandle, 2> routines_;
};

// The per-frame steps that a type overrides, from &Type::OnUpdate and &Type::OnLateUpdate
// (taken inside the type, where they are accessible): each names Component's own when the
// type and its bases leave that step alone.
template <class Update, class LateUpdate>
constexpr uint8_t StepsOf(Update, LateUpdate) {
  using Untouched = void (Component::*)();
  return static_cast<uint8_t>(
      (std::is_same_v<Update, Untouched> ? 0 : Component::kEveryFrame) |
      (std::is_same_v<LateUpdate, Untouched> ? 0 : Component::kAfterUpdate));
}

}  // namespace engine
