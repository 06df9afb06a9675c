#pragma once
#include <cstdint>

namespace engine {

// A slot index and a generation. Slot 0 is never handed out, so a zero handle is null.
// A handle resolves only while its slot still holds the generation it was made with.
struct Handle {
  uint32_t slot = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return slot != 0; }
  friend bool operator==(const Handle&, const Handle&) = default;
};

}  // namespace engine
