#pragma once
#include <string>

#include "core/mono_singleton.h"
#include "game/game_data.h"

// Holds the player's progress for the whole process; loads it from the preference store
// when the single instance comes into being and writes it back on save().
class User final : public MonoSingleton<User> {
  MS_COMPONENT(User)

  // The suffix of the store key under which a stored text that could not be read is kept.
  static constexpr std::string_view kUnreadableSuffix = "_UNREADABLE";

  // The current record itself: callers change it in place, then save().
  GameData& Data() { return _data; }
  // Stores the record under the save key and flushes the store at once.
  void save();
  // Replaces the record with the stored one (the initial record when nothing is stored).
  // Fields absent from the stored object keep their initial values; a stored text that
  // cannot be read in full is kept under key + kUnreadableSuffix (never overwriting an
  // earlier different copy) and logged once, by key.
  void load();

  // Saturating additions: progress never overflows.
  static int32_t SaturatingAdd(int32_t a, int32_t b);

 protected:
  void OnCreate() override;

 private:
  std::string _key() const;
  void KeepUnreadable(const std::string& key, const std::string& text, const std::string& why);
  GameData _data;
};
