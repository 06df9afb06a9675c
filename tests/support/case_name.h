#pragma once
// Readable, stable names for the cases of a parameterised test. GoogleTest accepts only
// letters, digits and '_' in a case name; without a name generator it numbers the cases and
// CTest shows each parameter as a dump of its bytes (pointers included), which differs from
// one build to the next.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

// Letters and digits are kept; the symbols a gate label or a number uses are spelt out
// ("+10" is "Plus10", "÷-2" is "DivMinus2", "1.5" is "1Dot5"; a
// dash or a dot before anything but a digit is a separator); every other run of characters
// becomes one '_'. At most `max_length` characters; an empty result is "Empty".
inline std::string CaseName(std::string_view text, std::size_t max_length = 40) {
  std::string name;
  auto spell = [&name](std::string_view word) {
    if (!name.empty() && name.back() != '_' && word == "_") {
      name += '_';
    } else if (word != "_") {
      name += word;
    }
  };
  for (std::size_t i = 0; i < text.size() && name.size() < max_length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    auto next_is_digit = [&] {
      return i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    };
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += static_cast<char>(c);
    } else if (c == '+') {
      spell("Plus");
    } else if (c == '-' && next_is_digit()) {
      spell("Minus");
    } else if (c == '.' && next_is_digit()) {
      spell("Dot");
    } else if (c == 0xC3 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0xB7) {
      spell("Div");  // U+00F7, the division sign of the gate labels
      ++i;
    } else {
      spell("_");
    }
  }
  if (name.size() > max_length) name.resize(max_length);
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? std::string("Empty") : name;
}

// "<two-digit index>_<CaseName(text)>": unique even where two texts spell alike, and kept
// in the table's order when sorted.
template <class Param>
std::string IndexedCaseName(const ::testing::TestParamInfo<Param>& info, std::string_view text) {
  std::string index = std::to_string(info.index);
  if (index.size() < 2) index.insert(0, "0");
  return index + "_" + CaseName(text);
}

}  // namespace test_support
