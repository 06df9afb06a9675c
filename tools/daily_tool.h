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

// The report of `morrowseed daily --json`: the date, the accepted level ("level": its
// candidate, look, cells and proof; null when none proved) and the refused candidates.
std::string DailyReportJson(const std::string& date, const DailyChoice& choice);

// Offers `proof`'s level on the start screen of `app`'s game (the Daily button).
void OfferDaily(GameApp& app, const runs::DailyProof& proof);

// Offers the level that a report of DailyReportJson names, proven elsewhere (the web page
// proves it in a worker), on the start screen of `app`'s game. The level is drawn again from
// `app`'s own level table; a report that is broken, names no proven candidate, or whose
// cells or look differ from the drawn ones is refused with `why`, and nothing is offered.
bool OfferReportedDaily(GameApp& app, const std::string& report, std::string& why);
