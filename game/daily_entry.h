#pragma once
#include <functional>
#include <string>

// The way into the day's level from the start screen. The level itself is made and proven
// above the game (runs/); it hands its starter here once the day's level is ready, and the
// start screen offers its button only while one is set. Of the current world.
void SetDailyStarter(std::function<void()> start);
// The date ("YYYY-MM-DD") of the day's level offered or played.
void SetDailyDate(std::string date);
std::string DailyDate();
bool DailyOffered();
// Plays the day's level; nothing when none is offered.
void StartDaily();

// Whether the current game plays the day's level (set by the game's creation): its win
// pays its reward but never advances the saved level.
bool PlayingDaily();
void SetPlayingDaily(bool daily);
