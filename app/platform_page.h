#pragma once

#include <string>

class GameApp;
struct AppOptions;

// What the page around a web build adds to the game; nothing on other platforms.
// Reads options from the page's address (?bot=1, ?seed=N, ?offline=1).
void ApplyPageOptions(AppOptions& options);
// Makes the running game's trace record readable from the page's JavaScript:
// Module.ccall('morrowseed_trace', 'string') returns the record of the last frame.
void PublishForPage(GameApp* app);
// Web: the game that PublishForPage made readable (nullptr before it); defined only there.
GameApp* PublishedApp();
// Hands a won run's code to the player: on the web the page's link with "#run=CODE" goes
// to the clipboard; elsewhere the code is printed on its own line ("Share run: CODE").
// Returns what the share button then says.
std::string PublishRunCode(const std::string& code);
// Web: sends the page back to the player's own game (the address without its "#run=").
void LeaveReplayPage();
// Web: tells the player `text` (a refused run code) and returns true, so that the page
// goes on with the player's own game; elsewhere false (the caller reports and stops).
bool TellPagePlayer(const std::string& text);
