#pragma once
#include <string>

#include "core/mono_singleton.h"
#include "game/game_data.h"

// Holds the player's progress for the whole process; loads it from the preference store
// when the single instance comes into being and writes it back on save().
//
// Another copy of the game (a second tab, a second process on the same data folder) may save
// between this copy's load and its save. save() therefore merges with the record stored at
// that moment, against `_base`, the stored record this copy's progress grew from:
//   level = the higher of the stored and this copy's level (levels only grow, so the furthest
//           level either copy reached);
//   money = stored money + (this copy's money - base money): this copy's own gains (or spends)
//           since it last read the store, added to whatever the other copy saved.
// When nobody else saved (stored == base) the merge gives this copy's record exactly. After a
// save that reached storage the merged record is the new base, so no gain is counted twice;
// after a refused one the base is the record read, so the gains stay pending for the next.
class User final : public MonoSingleton<User> {
  MS_COMPONENT(User)

  // The suffix of the store key under which a stored text that could not be read is kept.
  static constexpr std::string_view kUnreadableSuffix = "_UNREADABLE";

  // The current record. It changes only through the operations below (then save()).
  const GameData& Data() const { return _data; }
  // The level to play next + 1, saturating at the 32-bit limit.
  void AdvanceLevel();
  // `amount` added to the money, saturating at the 32-bit limits.
  void AddMoney(int32_t amount);
  // Replaces the record (a tool's or a test's starting point); nothing is saved.
  void SetData(const GameData& data) { _data = data; }
  // Stores the record under the save key and flushes the store at once. A save the store
  // refuses (another program holds its lock) is tried again every kRetrySeconds of play
  // until one succeeds; the gains wait in this copy's record meanwhile.
  void save();
  bool SaveRetryDue() const { return _saveRetryDue; }
  static constexpr float kRetrySeconds = 0.5f;
  // Replaces the record with the stored one (the initial record when nothing is stored).
  // Fields absent from the stored object keep their initial values; a stored text that
  // cannot be read in full is kept under key + kUnreadableSuffix (never overwriting an
  // earlier different copy) and logged once, by key.
  void load();

  // The record to save when `stored` is in the store, this copy holds `mine` and grew it from
  // `base` (see the class comment).
  static GameData Merge(const GameData& base, const GameData& mine, const GameData& stored);

  // The line the start screen shows about saving, or "" when all is well. Refused saves are
  // told once (at the next call), and again only after a save has succeeded; otherwise,
  // while another copy runs, that it does.
  std::string TakeSaveNotice();
  static constexpr std::string_view kSaveRefusedNotice =
      "Progress could not be saved on this device";
  static constexpr std::string_view kSharedNotice =
      "Also open elsewhere: progress from both is kept";

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  std::string _key() const;
  // The record in `text`; *why says what could not be read (fields fall back to the initial
  // record), empty when all of it could.
  static GameData ReadRecord(const std::string& text, const std::string& key, std::string* why);
  void KeepUnreadable(const std::string& key, const std::string& text, const std::string& why);
  GameData _data;
  GameData _base;  // the stored record _data grew from
  bool _saveRefusedUntold = false;
  bool _saveRefusalTold = false;  // since the last save that succeeded
  bool _saveRetryDue = false;     // the last save was refused
  float _sinceRefusal = 0.0f;     // seconds of play since then
};
