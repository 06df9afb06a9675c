#pragma once
#include <string_view>

// True for the game's fixed debug lines (boot, level start, win, loss, reward, the start of
// the analytics client). Every other line that the game logs reports a fault: a missing
// resource, an unset reference, unreadable content.
bool IsGameDebugLine(std::string_view line);
