#pragma once
// The day's level proven by the bot: candidates of a date are played in worlds of their
// own (the bot's seeded runs and the idle player) until one meets every rule.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "runs/daily_level.h"

class GameApp;

struct DailyChoice {
  std::optional<runs::DailyProof> accepted;  // nothing when no candidate of the date proved
  std::vector<runs::DailyProof> refused;     // the candidates before it, in order
};

// Proves the candidates of `date` in order and stops at the first accepted one. Every run
// saves in memory only. False with `error` when a world cannot boot.
bool ChooseDaily(const std::filesystem::path& resources, const std::string& date,
                 DailyChoice& choice, std::string& error);

// Offers `proof`'s level on the start screen of `app`'s game (the Daily button).
void OfferDaily(GameApp& app, const runs::DailyProof& proof);
