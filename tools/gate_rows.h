#pragma once
// Gates that stand side by side across the track form a row, and a row is a choice only if
// no single swimmer can touch two of its gates: the gap between any two of them must be
// wider than a member. (A swarm wide enough to span both still meets both: that is the
// gates' rule, not a fault.)

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

// Two gates of one row that a single member can touch at once.
struct SharedGateReach {
  std::string first;  // the gates' object paths from the cell's root
  std::string second;
  float gap = 0.0f;  // the free width between their volumes across the track
};

// Gates count as one row when their volumes overlap along the track or come within
// `member_radius` of each other. Positions are taken as the gates stand now (a row that
// moves as a whole keeps its gaps).
std::vector<SharedGateReach> GatesOneMemberTouches(const engine::SceneObject& cell,
                                                   float member_radius);

// The radius of a member's body: its sphere collider's radius in world units (0 without one).
float MemberBodyRadius(const engine::SceneObject& member);
