#pragma once
// UTF-8 decoding for texts.

#include <string_view>
#include <vector>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code points of `utf8`. Each malformed, overlong or surrogate sequence becomes one
// U+FFFD, and decoding resumes at the next byte that can start a sequence.
std::vector<char32_t> DecodeUtf8(std::string_view utf8);

}  // namespace engine
