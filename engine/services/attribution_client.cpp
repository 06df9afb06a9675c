/*
 * Marks the component's scene object to be kept across scenes and masks secrets for records.
 */
#include "engine/services/attribution_client.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace engine {

void AttributionComponent::OnCreate() {
  Owner().KeepAcrossScenes();
}

std::string MaskSecret(std::string_view secret) {
  if (secret.empty()) return "";
  constexpr size_t kShownBelow = 8;  // shorter secrets show nothing of themselves
  // The cut below counts bytes, so only printable ASCII may reach it: two bytes could end inside a
  // UTF-8 character.
  const bool ascii = std::all_of(secret.begin(), secret.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
  });
  if (!ascii || secret.size() < kShownBelow) return "…";
  return std::string(secret.substr(0, 2)) + "…";
}

}  // namespace engine
