#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// A decimal 32-bit signed integer: optional white space, an optional '+' or '-', one or more
// ASCII digits, optional white space, nothing else. Empty for anything else, also for a
// value outside the 32-bit range.
std::optional<int32_t> ParseDecimalInt32(std::string_view text);
