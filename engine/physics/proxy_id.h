#pragma once
#include <cstdint>

namespace engine {

// Names one proxy of a PhysicsScene: a slot index and a generation. Slot 0 is never handed
// out, so a zero id is null. An id resolves only while its slot still holds the generation it
// was made with, so an id kept after Destroy is refused instead of reaching a new proxy.
struct ProxyId {
  uint32_t slot = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return slot != 0; }
  friend bool operator==(const ProxyId&, const ProxyId&) = default;
};

}  // namespace engine
