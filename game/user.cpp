#include "game/user.h"

#include <limits>

#include <nlohmann/json.hpp>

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

int32_t User::SaturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

void User::save() {
  engine::PreferenceStore& store = engine::Preferences();
  store.SetString(_key(), GameDataToJson(_data));
  store.Flush();
}

void User::load() {
  const std::string key = _key();
  const GameData initial;
  const std::string text = engine::Preferences().GetString(key, GameDataToJson(initial));
  GameData loaded = initial;
  if (IsBlank(text)) {
    engine::Log("saved progress \"" + key + "\" is empty; starting from the initial record");
    _data = loaded;
    return;
  }
  const auto parsed = engine::ParseJson(text, key);
  if (!parsed) {
    KeepUnreadable(key, text, parsed.error().Message());
    _data = loaded;
    return;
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
  if (!reader.ok()) KeepUnreadable(key, text, reader.Errors().front().Message());
  _data = loaded;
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
