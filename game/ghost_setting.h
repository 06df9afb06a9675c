#pragma once

// Whether ghosts of earlier runs are drawn: on at every launch, switched on the start
// screen, kept (like the mute setting) until the game is closed. Of the current world.
bool GhostsShown();
void SetGhostsShown(bool shown);
