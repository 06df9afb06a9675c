// Reading and writing KeyframeCurve as JSON.

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/anim/anim_json.h"
#include "engine/anim/keyframe_curve.h"

namespace engine {
namespace anim_json {
namespace {

// %g keeps six significant digits, so two times that differ only slightly can look equal in a
// message: 0.5 and 0.50000006 both print as 0.5.
std::string FormatNumber(float value) {
  char text[32] = {};
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

bool ReadWrapMode(const nlohmann::json& value, const std::string& at, WrapMode& out,
                  std::string& error) {
  if (!value.is_string()) {
    error = Message(at, std::string("expected a wrap mode (a string), found ") + Describe(value));
    return false;
  }
  // Compares against WrapModeName, the same function the writer uses, so both directions share one
  // spelling. The match is exact and case-sensitive. A new mode has to be added to this list as
  // well, or it could be written but not read back.
  for (WrapMode mode : {WrapMode::Hold, WrapMode::Repeat, WrapMode::PingPong}) {
    if (value.get_ref<const std::string&>() == WrapModeName(mode)) {
      out = mode;
      return true;
    }
  }
  error = Message(at, "unknown wrap mode \"" + value.get<std::string>() +
                          "\" (expected \"hold\", \"repeat\" or \"pingpong\")");
  return false;
}

// [t, v, in, out] or {"t": .., "v": .., "in": .., "out": ..}.
bool ReadKey(const nlohmann::json& value, const std::string& at, Keyframe& out,
             std::string& error) {
  if (value.is_array()) {
    if (value.size() != 4) {
      error = Message(at, "expected [time, value, inTangent, outTangent], found an array of " +
                              std::to_string(value.size()));
      return false;
    }
    // The order of these pointers defines the array form and must match the order in which
    // KeyframeCurveToJson writes the four numbers.
    float* fields[] = {&out.time, &out.value, &out.inTangent, &out.outTangent};
    for (size_t i = 0; i < 4; ++i) {
      if (!ReadFloat(value[i], Child(at, i), *fields[i], error)) return false;
    }
    return true;
  }
  if (!value.is_object()) {
    error = Message(at, std::string("expected a key [t, v, in, out] or {\"t\", \"v\", \"in\", "
                                    "\"out\"}, found ") +
                            Describe(value));
    return false;
  }
  if (!CheckKnownKeys(value, {"t", "v", "in", "out"}, at, error)) return false;
  for (const char* required : {"t", "v"}) {
    if (!value.contains(required)) {
      error = Message(at, std::string("missing \"") + required + "\"");
      return false;
    }
  }
  // An absent "in" or "out" is skipped and leaves the field as the caller had it. ReadKeys passes
  // a fresh Keyframe, which makes the default 0.
  const std::pair<const char*, float*> fields[] = {
      {"t", &out.time}, {"v", &out.value}, {"in", &out.inTangent}, {"out", &out.outTangent}};
  for (const auto& [name, field] : fields) {
    auto it = value.find(name);
    if (it != value.end() && !ReadFloat(*it, Child(at, name), *field, error)) return false;
  }
  return true;
}

// Equal times are refused as well as falling ones. KeyframeCurve::AddKey would let the later key
// replace the earlier, so a repeated time would otherwise drop a key without a message.
bool CheckAfterPrevious(const std::vector<Keyframe>& keys, float time, const std::string& at,
                        std::string& error) {
  if (keys.empty() || time > keys.back().time) return true;
  error =
      Message(at, "time " + FormatNumber(time) + " is not after the previous key's time " +
                      FormatNumber(keys.back().time) + " (keys must be in increasing time order)");
  return false;
}

// Keys are appended as they are read, so after a failure the vector holds those before the bad
// one. The caller gives up its local vector in that case.
bool ReadKeys(const nlohmann::json& list, const std::string& at, std::vector<Keyframe>& keys,
              std::string& error) {
  if (!list.is_array()) {
    error = Message(at, std::string("expected an array of keys, found ") + Describe(list));
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    Keyframe key;
    const std::string place = Child(at, i);
    if (!ReadKey(list[i], place, key, error)) return false;
    if (!CheckAfterPrevious(keys, key.time, place, error)) return false;
    keys.push_back(key);
  }
  return true;
}

// Points are held as Keyframes with zero tangents so that CheckAfterPrevious serves both forms.
// The slopes are worked out later by KeyframeCurve::Linear.
bool ReadLinearPoints(const nlohmann::json& list, const std::string& at,
                      std::vector<Keyframe>& points, std::string& error) {
  if (!list.is_array()) {
    error = Message(at, std::string("expected an array of [time, value], found ") + Describe(list));
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string place = Child(at, i);
    const nlohmann::json& point = list[i];
    if (!point.is_array() || point.size() != 2) {
      error = Message(place, std::string("expected [time, value], found ") + Describe(point) +
                                 (point.is_array() ? " of " + std::to_string(point.size()) : ""));
      return false;
    }
    Keyframe key;
    if (!ReadFloat(point[0], Child(place, 0), key.time, error)) return false;
    if (!ReadFloat(point[1], Child(place, 1), key.value, error)) return false;
    if (!CheckAfterPrevious(points, key.time, place, error)) return false;
    points.push_back(key);
  }
  return true;
}

}  // namespace

// Assigns out only once the whole curve has been read, so each failing return leaves it unchanged.
// The prefix in at is extended with Child at every level, which lets a curve nested in a larger
// document report its full place.
bool ReadKeyframeCurve(const nlohmann::json& json, const std::string& at, KeyframeCurve& out,
                       std::string& error) {
  if (!json.is_object()) {
    error = Message(at, std::string("expected a curve {\"keys\": [...]} or {\"linear\": [...]}, "
                                    "found ") +
                            Describe(json));
    return false;
  }
  if (!CheckKnownKeys(json, {"keys", "linear", "pre", "post"}, at, error)) return false;
  const bool hasKeys = json.contains("keys");
  const bool hasLinear = json.contains("linear");
  // Equal flags cover both mistakes at once, both forms given or neither, and the message then
  // tells them apart.
  if (hasKeys == hasLinear) {
    error = Message(at, hasKeys ? "give either \"keys\" or \"linear\", not both"
                                : "missing \"keys\" (or \"linear\")");
    return false;
  }
  WrapMode pre = WrapMode::Hold;
  WrapMode post = WrapMode::Hold;
  if (json.contains("pre") && !ReadWrapMode(json["pre"], Child(at, "pre"), pre, error)) {
    return false;
  }
  if (json.contains("post") && !ReadWrapMode(json["post"], Child(at, "post"), post, error)) {
    return false;
  }
  std::vector<Keyframe> keys;
  if (hasKeys) {
    if (!ReadKeys(json["keys"], Child(at, "keys"), keys, error)) return false;
    // The constructor inserts through AddKey, which sorts and replaces. The times are strictly
    // increasing by now, so each key simply lands at the end and none is lost.
    out = KeyframeCurve(keys, pre, post);
    return true;
  }
  if (!ReadLinearPoints(json["linear"], Child(at, "linear"), keys, error)) return false;
  std::vector<std::pair<float, float>> points;
  for (const Keyframe& key : keys) points.emplace_back(key.time, key.value);
  // Points (0, 0), (2, 4), (3, 4) have segment slopes 2 and 0, so the first key gets tangents 2
  // and 2, the middle one 2 in and 0 out, and the last 0 and 0.
  out = KeyframeCurve::Linear(points, pre, post);
  return true;
}

}  // namespace anim_json

// The empty prefix makes the places in error messages relative to the curve itself.
bool KeyframeCurveFromJson(const nlohmann::json& json, KeyframeCurve& out, std::string& error) {
  return anim_json::ReadKeyframeCurve(json, "", out, error);
}

// A curve made from "linear" is written in the "keys" form too, with its computed slopes as
// tangents, because the curve doesn't record which form it came from.
nlohmann::json KeyframeCurveToJson(const KeyframeCurve& curve) {
  nlohmann::json keys = nlohmann::json::array();
  for (const Keyframe& key : curve.Keys()) {
    // A braced list of numbers becomes a JSON array. The list returned below becomes an object
    // instead, because each of its elements is a pair that starts with a string.
    keys.push_back({key.time, key.value, key.inTangent, key.outTangent});
  }
  return {{"keys", std::move(keys)},
          {"pre", WrapModeName(curve.PreWrap())},
          {"post", WrapModeName(curve.PostWrap())}};
}

}  // namespace engine
