/*
 * Computes a gate's additions and removals, and the count they lead to, as pure arithmetic that
 * touches no swarm.
 */
#include "track/gate_rule.h"

#include <algorithm>

GateChange GateRule(std::string_view op, int32_t operand, int count) {
  const int64_t n = std::max(count, 0);
  const int64_t value = operand;  // in 64 bits: (2^31 − 1) × 251 does not fit in 32
  GateChange change;
  if (op == "+") {
    change.add = std::max<int64_t>(0, value);
  } else if (op == "-") {
    change.remove = std::clamp<int64_t>(value, 0, n);
  } else if (op == "x") {
    // x3 on 10 members adds 20; x0 gives -10, raised to 0.
    change.add = std::max<int64_t>(0, (value - 1) * n);
  } else if (op == "÷" && value != 0) {
    const int64_t keep = std::max<int64_t>(1, n / value);
    // ÷3 on 10 keeps 3 and removes 7; an empty swarm gives -1, raised to 0.
    change.remove = std::max<int64_t>(0, n - keep);
  }
  return change;
}

int GateResult(const GateChange& change, int count, int cap) {
  const int64_t n = std::max(count, 0);
  const int64_t room = std::max<int64_t>(0, cap - n);
  const int64_t added = std::clamp<int64_t>(change.add, 0, room);
  const int64_t removed = std::clamp<int64_t>(change.remove, 0, n);
  return static_cast<int>(n + added - removed);
}
