/*
 * Builds the places and messages for errors in animation JSON and does the checks its readers
 * share. A reader extends its place with Child at each step down; a failed check writes its
 * message to error and returns false.
 */
#include "engine/anim/anim_json.h"

#include <cmath>
#include <limits>

#include "engine/platform/json_record.h"

namespace engine::anim_json {

const char* Describe(const nlohmann::json& value) {
  return JsonKindOf(value);
}

std::string Child(const std::string& at, std::string_view key) {
  // The root is the empty string and adds no slash: "tracks" under it stays "tracks", and index 0
  // under that gives "tracks/0".
  return (at.empty() ? std::string() : at + "/") + JsonPointerEscape(key);
}

std::string Child(const std::string& at, size_t index) {
  return (at.empty() ? std::string() : at + "/") + std::to_string(index);
}

std::string Message(const std::string& at, const std::string& what) {
  return at.empty() ? what : at + ": " + what;
}

bool CheckKnownKeys(const nlohmann::json& object, std::initializer_list<std::string_view> known,
                    const std::string& at, std::string& error) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (std::string_view name : known) found = found || it.key() == name;
    if (found) continue;
    std::string expected;
    for (std::string_view name : known) {
      expected += (expected.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    error = Message(Child(at, it.key()),
                    "unknown field \"" + it.key() + "\" (expected " + expected + ")");
    return false;
  }
  return true;
}

bool ReadFloat(const nlohmann::json& value, const std::string& at, float& out, std::string& error) {
  if (!value.is_number()) {
    error = Message(at, std::string("expected a number, found ") + Describe(value));
    return false;
  }
  const double number = value.get<double>();
  // Checked while still a double: 1e39 is finite there but beyond a float's largest value, about
  // 3.4e38, and converting it would be undefined. On failure out keeps its value.
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    error = Message(at, "number out of range");
    return false;
  }
  out = static_cast<float>(number);
  return true;
}

}  // namespace engine::anim_json
