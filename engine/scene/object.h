#pragma once
#include "engine/scene/handle.h"

namespace engine {

class World;

// Base of everything the world owns and that a Ref<T> can point to: scene objects,
// components. The world owns the memory; a destroyed object's memory lives until the
// end of the frame, so a callback that destroys its own object may still return safely.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  World& GetWorld() const { return *world_; }
  Handle GetHandle() const { return handle_; }
  // False once the object has been taken out of the world (destroy-now or the end-of-frame
  // flush). Every look-up skips dead objects.
  bool IsAlive() const { return alive_; }

 private:
  friend class World;
  World* world_ = nullptr;
  Handle handle_;
  bool alive_ = true;
};

}  // namespace engine
