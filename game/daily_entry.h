#pragma once
#include <functional>
#include <string>

// The way into the day's level from the start screen. The level itself is made and proven
// above the game (runs/); it hands its starter here once the day's level is ready, and the
// start screen offers its button only while one is set. Of the current world.
void SetDailyStarter(std::function<void()> start);
bool DailyOffered();
// Plays the day's level; nothing when none is offered.
void StartDaily();
