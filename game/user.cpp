#include "game/user.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/saturating.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/runtime.h"
#include "services/project.h"

std::string GameDataToJson(const GameData& data) {
  const nlohmann::ordered_json record = {{"money", data.money}, {"level", data.level}};
  return engine::ToJsonText(record);
}

namespace {

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

void User::OnCreate() {
  MonoSingleton<User>::OnCreate();
  // Also on a duplicate that the step above has just destroyed (its memory lives until the
  // end of the frame): the creation work runs on every instance, registered or not.
  load();
}

std::string User::_key() const {
  return Project::Instance()->Setting.GameName + "_SAVE_DATA";
}

GameData User::Merge(const GameData& base, const GameData& mine, const GameData& stored) {
  GameData merged;
  merged.level = std::max(stored.level, mine.level);
  const int64_t money = static_cast<int64_t>(stored.money) +
                        (static_cast<int64_t>(mine.money) - static_cast<int64_t>(base.money));
  merged.money =
      static_cast<int32_t>(std::clamp<int64_t>(money, 0, std::numeric_limits<int32_t>::max()));
  return merged;
}

void User::AdvanceLevel() {
  _data.level = SaturatingAdd(_data.level, 1);
}

void User::AddMoney(int32_t amount) {
  _data.money = SaturatingAdd(_data.money, amount);
}

void User::save() {
  const std::string key = _key();
  GameData stored = _base;
  std::string unreadable_text;
  std::string unreadable_why;
  const engine::PreferenceStore::UpdateResult result =
      engine::Preferences().Update(key, [&](const std::optional<std::string>& text) {
        // Nothing stored (or nothing readable): the base stands for it, so the merge gives
        // this copy's record.
        stored = _base;
        if (text && !IsBlank(*text)) {
          std::string why;
          const GameData read = ReadRecord(*text, key, &why);
          if (why.empty()) {
            stored = read;
          } else {
            unreadable_text = *text;
            unreadable_why = why;
          }
        }
        return GameDataToJson(Merge(_base, _data, stored));
      });
  _data = Merge(_base, _data, stored);
  _base = result.saved ? _data : stored;
  // Told once: a refusal after the notice was shown stays quiet until a save succeeds again.
  if (result.saved) {
    _saveRefusalTold = false;
  } else if (!_saveRefusalTold) {
    _saveRefusedUntold = true;
  }
  _saveRetryDue = !result.saved;
  _sinceRefusal = 0.0f;
  if (!unreadable_why.empty()) {
    KeepUnreadable(key, unreadable_text, unreadable_why);
    engine::Preferences().Flush();
  }
}

void User::OnUpdate() {
  if (!_saveRetryDue) return;
  _sinceRefusal += GetWorld().FrameTime();
  if (_sinceRefusal >= kRetrySeconds) save();
}

std::string User::TakeSaveNotice() {
  if (_saveRefusedUntold) {
    _saveRefusedUntold = false;
    _saveRefusalTold = true;
    return std::string(kSaveRefusedNotice);
  }
  if (engine::Preferences().SharedWithAnotherCopy()) return std::string(kSharedNotice);
  return {};
}

GameData User::ReadRecord(const std::string& text, const std::string& key, std::string* why) {
  const GameData initial;
  GameData loaded = initial;
  why->clear();
  const auto parsed = engine::ParseJson(text, key);
  if (!parsed) {
    *why = parsed.error().Message();
    return loaded;
  }
  engine::JsonRecordReader reader(key);
  const engine::JsonField root = reader.Root(parsed.value());
  if (!parsed.value().is_object()) {
    reader.AddError("", std::string("expected an object, found ") + parsed.value().type_name());
  } else {
    // Absent keys keep their initial values; a value of the wrong type or range too.
    loaded.money = root.OptionalMember("money").AsInt(initial.money);
    loaded.level = root.OptionalMember("level").AsInt(initial.level);
    // Money never falls below 0. A level of 0 is reduced by the level cycle like any other
    // number (to the table's last played entry); a negative level is not a saved number.
    if (loaded.money < 0) {
      reader.AddError("/money", "expected 0 or more, found " + std::to_string(loaded.money));
      loaded.money = initial.money;
    }
    if (loaded.level < 0) {
      reader.AddError("/level", "expected 0 or more, found " + std::to_string(loaded.level));
      loaded.level = initial.level;
    }
  }
  if (!reader.ok()) *why = reader.Errors().front().Message();
  return loaded;
}

void User::load() {
  const std::string key = _key();
  const GameData initial;
  const std::string text = engine::Preferences().GetString(key, GameDataToJson(initial));
  if (IsBlank(text)) {
    engine::Log("saved progress \"" + key + "\" is empty; starting from the initial record");
    _data = _base = initial;
    return;
  }
  std::string why;
  _data = ReadRecord(text, key, &why);
  // What could be read is the base: a later save merges against it.
  _base = _data;
  if (!why.empty()) KeepUnreadable(key, text, why);
}

void User::KeepUnreadable(const std::string& key, const std::string& text, const std::string& why) {
  engine::PreferenceStore& store = engine::Preferences();
  // Never overwrite an earlier copy that differs: number the new one instead.
  std::string backup = key + std::string(kUnreadableSuffix);
  for (int n = 2; n <= 100; ++n) {
    const auto existing = store.Get(backup);
    if (!existing || *existing == text) break;
    backup = key + std::string(kUnreadableSuffix) + "_" + std::to_string(n);
  }
  // Reaches persistent storage with the next save's flush, together with the record
  // that replaces the unreadable one.
  store.SetString(backup, text);
  engine::Log(why + ": saved progress not readable; kept under \"" + backup +
              "\", missing values start from the initial record");
}
