#pragma once
#include <functional>
#include <string>

// The win screen's "Share run": the running game (above the game's folders) hands the way
// to share the run that was just won; the button shows while one is set. It returns the
// line the button then reads ("Link copied", "Code printed", or why it cannot). Of the
// current world.
// `can_share` says whether the current game's run can be shared now.
void SetRunSharer(std::function<bool()> can_share, std::function<std::string()> share);
bool RunSharable();
std::string ShareRun();
