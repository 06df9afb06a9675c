#pragma once
#include <string>
#include <string_view>

// A gate's label split into its operator and its operand, after every space character has
// been removed: the operator is the first character (a whole UTF-8 sequence, so that "÷"
// stays one character), the operand is the rest. Either may be empty.
struct GateLabel {
  std::string op;
  std::string operand;
};

GateLabel SplitGateLabel(std::string_view text);
