#pragma once
#include <string>

#include "core/mono_singleton.h"
#include "game/game_data.h"

// Holds the player's progress for the whole process; loads it from the preference store
// when the single instance comes into being and writes it back on save().
class User final : public MonoSingleton<User> {
  MS_COMPONENT(User)

  GameData& Data() { return _data; }
  void save();
  void load();

  // Saturating additions: progress never overflows.
  static int32_t SaturatingAdd(int32_t a, int32_t b);

 protected:
  void OnCreate() override;

 private:
  std::string _key() const;
  GameData _data;
};
