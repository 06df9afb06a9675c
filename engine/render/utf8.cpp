/*
 * Decodes UTF-8 in one forward pass, substituting a replacement character for broken input instead
 * of stopping.
 */
#include "engine/render/utf8.h"

#include <cstdint>

namespace engine {

std::vector<char32_t> DecodeUtf8(std::string_view utf8) {
  std::vector<char32_t> out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    int length = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes; anything lower is overlong, as C0 80 is for
    // 0.
    char32_t minimum = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    int taken = 1;
    // The length stays 0 for a stray continuation byte or a lead of 0xF8 and above, so that single
    // byte is replaced.
    bool valid = length > 0;
    while (valid && taken < length) {
      if (i + taken >= utf8.size()) {
        valid = false;
        break;
      }
      const auto next = static_cast<std::uint8_t>(utf8[i + taken]);
      // The offending byte is not counted in `taken` and is decoded afresh: C3 41 gives U+FFFD,
      // then 'A'.
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
      value = (value << 6) | (next & 0x3F);
      ++taken;
    }
    if (valid && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) {
      valid = false;
    }
    out.push_back(valid ? value : kReplacementCharacter);
    i += taken;  // a broken sequence skips its lead and the continuation bytes it did consume
  }
  return out;
}

}  // namespace engine
