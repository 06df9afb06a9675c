/*
 * Collects the door objects under a cell together with the footprints of their box colliders, then
 * compares the gates pair by pair to find neighbours of one row that a single member is wide
 * enough to touch. MemberBodyRadius measures the kind of radius that comparison needs from a
 * member's own collider.
 */
#include "tools/gate_rows.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/colliders/collider.h"
#include "engine/scene/scene_object.h"
#include "tools/bot.h"
#include "track/door.h"

namespace {

struct PlacedGate {
  std::string path;
  autoplay::Footprint where;
};

void Walk(const engine::SceneObject& object,
          const std::function<void(const engine::SceneObject&)>& visit) {
  visit(object);
  for (size_t i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), visit);
}

}  // namespace

std::vector<SharedGateReach> GatesOneMemberTouches(const engine::SceneObject& cell,
                                                   float member_radius) {
  std::vector<PlacedGate> gates;
  Walk(cell, [&](const engine::SceneObject& object) {
    if (object.GetComponent<Door>() == nullptr) return;
    const auto* volume = object.GetComponent<engine::BoxCollider>();
    if (volume == nullptr) return;
    gates.push_back(PlacedGate{object.PathFrom(&cell), autoplay::FootprintOf(*volume, cell)});
  });
  const float reach = 2.0f * member_radius;
  std::vector<SharedGateReach> shared;
  for (size_t i = 0; i < gates.size(); ++i) {
    for (size_t j = i + 1; j < gates.size(); ++j) {
      const autoplay::Footprint& a = gates[i].where;
      const autoplay::Footprint& b = gates[j].where;
      const bool one_row = a.z0 < b.z1 + member_radius && b.z0 < a.z1 + member_radius;
      if (!one_row) continue;
      // Negative when the gates overlap across the track. With a from -2 to -0.5, b from 0.5 to 2
      // and a radius of 0.5, the gap is max(1, -4) = 1, equal to the reach, so the pair is
      // reported.
      const float gap = std::max(b.x0 - a.x1, a.x0 - b.x1);
      if (gap <= reach) shared.push_back(SharedGateReach{gates[i].path, gates[j].path, gap});
    }
  }
  return shared;
}

float MemberBodyRadius(const engine::SceneObject& member) {
  const auto* body = member.GetComponent<engine::SphereCollider>();
  if (body == nullptr) return 0.0f;
  const engine::Mat4 m = member.LocalToWorld();
  float scale = 0.0f;
  // The longest axis column decides, so an unevenly scaled member is measured at its widest.
  for (int axis = 0; axis < 3; ++axis) scale = std::max(scale, glm::length(engine::Vec3(m[axis])));
  return std::abs(body->radius) * scale;
}
