#include "track/gate_label.h"

namespace {

// The byte length of the UTF-8 sequence that `lead` starts; 1 for a byte that cannot
// start one, so that malformed text still splits after its first byte.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

GateLabel SplitGateLabel(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (const char c : text) {
    if (c != ' ') compact.push_back(c);
  }
  GateLabel label;
  if (compact.empty()) return label;
  size_t length = SequenceLength(static_cast<unsigned char>(compact.front()));
  if (length > compact.size()) length = compact.size();
  // A truncated sequence ends at the first byte that does not continue it.
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(compact[i]) & 0xC0) != 0x80) {
      length = i;
      break;
    }
  }
  label.op = compact.substr(0, length);
  label.operand = compact.substr(length);
  return label;
}
