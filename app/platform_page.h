#pragma once

class GameApp;
struct AppOptions;

// What the page around a web build adds to the game; nothing on other platforms.
// Reads options from the page's address (?bot=1, ?seed=N, ?offline=1).
void ApplyPageOptions(AppOptions& options);
// Makes the running game's trace record readable from the page's JavaScript:
// Module.ccall('morrowseed_trace', 'string') returns the record of the last frame.
void PublishForPage(GameApp* app);
