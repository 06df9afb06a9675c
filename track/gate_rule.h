#pragma once
#include <cstdint>
#include <string_view>

// The arithmetic of a gate, in one place: the gate applies it to the swarm, the autoplay
// planner predicts with it. `count` is the member count when the gate fires, `operand` the
// number on its label.
//   "+" N  adds N members            "-" N  removes N members (at most all of them)
//   "x" N  adds (N − 1) × count      "÷" N  keeps max(1, count ÷ N), truncating toward 0
// Negative amounts change nothing; "÷ 0" and any other operator change nothing.
struct GateChange {
  int64_t add = 0;     // members to add (the swarm stops taking them at its cap)
  int64_t remove = 0;  // members to remove, each picked at random; never more than count
};

GateChange GateRule(std::string_view op, int32_t operand, int count);

// The member count after `change` on a swarm of `count` members that takes additions only
// up to `cap` members.
int GateResult(const GateChange& change, int count, int cap);
