/*
 * Keeps the starter, the playing flag and the date in one record of the current world, so a value
 * set under one world is not seen under another.
 */
#include "game/daily_entry.h"

#include "engine/scene/world.h"

namespace {
struct DailyEntry {
  std::function<void()> start;
  // Game::CreateGameFor sets this and Game::CreateGame clears it before loading a scene, so it
  // holds even when the load fails.
  bool playing = false;
  std::string date;
};
}  // namespace

void SetDailyStarter(std::function<void()> start) {
  engine::World::Current().State<DailyEntry>().start = std::move(start);
}

bool DailyOffered() {
  // Setting an empty function withdraws the offer.
  return static_cast<bool>(engine::World::Current().State<DailyEntry>().start);
}

void StartDaily() {
  // A copy: starting the level may set another starter.
  const std::function<void()> start = engine::World::Current().State<DailyEntry>().start;
  if (start) start();
}

bool PlayingDaily() {
  return engine::World::Current().State<DailyEntry>().playing;
}

void SetPlayingDaily(bool daily) {
  engine::World::Current().State<DailyEntry>().playing = daily;
}

void SetDailyDate(std::string date) {
  engine::World::Current().State<DailyEntry>().date = std::move(date);
}

std::string DailyDate() {
  return engine::World::Current().State<DailyEntry>().date;
}
