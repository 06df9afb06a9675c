#pragma once
// Animation curves made of Hermite keyframes, with wrap modes outside the keyed range.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// Tangents are slopes in value units per second.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// What a curve does before its first key (pre) or after its last key (post).
enum class WrapMode {
  Hold,      // the end key's value
  Repeat,    // the keyed range loops
  PingPong,  // the keyed range plays forwards, then backwards, then forwards...
};

class KeyframeCurve {
 public:
  KeyframeCurve() = default;
  // Keys in any order; a key whose time repeats an earlier one replaces it.
  explicit KeyframeCurve(const std::vector<Keyframe>& keys, WrapMode pre = WrapMode::Hold,
                         WrapMode post = WrapMode::Hold);

  // Straight segments through (time, value) points: each key's tangents are the slopes of
  // its neighbouring segments (an end key uses its one segment's slope on both sides).
  static KeyframeCurve Linear(const std::vector<std::pair<float, float>>& points,
                              WrapMode pre = WrapMode::Hold, WrapMode post = WrapMode::Hold);
  static KeyframeCurve Constant(float value);

  // An empty curve stands for "no curve": callers test Empty() before evaluating.
  bool Empty() const { return keys_.empty(); }
  const std::vector<Keyframe>& Keys() const { return keys_; }
  // Keeps the keys ordered by time; a key at an existing time replaces that key.
  void AddKey(const Keyframe& key);

  WrapMode PreWrap() const { return pre_; }
  WrapMode PostWrap() const { return post_; }
  void SetPreWrap(WrapMode mode) { pre_ = mode; }
  void SetPostWrap(WrapMode mode) { post_ = mode; }

  // Time of the first and last key (0 for an empty curve).
  float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // The value at time t: cubic Hermite between the surrounding keys, the wrap modes outside
  // [StartTime, EndTime]. One key gives a constant; an empty curve gives 0.
  float Evaluate(float t) const;

  friend bool operator==(const KeyframeCurve&, const KeyframeCurve&) = default;

 private:
  std::vector<Keyframe> keys_;  // strictly increasing times
  WrapMode pre_ = WrapMode::Hold;
  WrapMode post_ = WrapMode::Hold;
};

// "hold", "repeat", "pingpong".
const char* WrapModeName(WrapMode mode);

// Reads a curve authored as
//   {"keys": [[t, v, in, out], ...], "pre": "hold", "post": "pingpong"}
//   {"keys": [{"t": 0, "v": 1, "in": 0, "out": 0}, ...]}        ("in"/"out" default to 0)
//   {"linear": [[t, v], ...], "post": "repeat"}
// Key times must be strictly increasing; "pre" and "post" default to "hold"; "keys": []
// gives an empty curve. On failure returns false and leaves `out` unchanged; `error` names
// the place as a JSON pointer relative to the curve, e.g.
//   "keys/2/0: time 0.5 is not after the previous key's time 0.5".
bool KeyframeCurveFromJson(const nlohmann::json& json, KeyframeCurve& out, std::string& error);

// The "keys" form of the curve, which KeyframeCurveFromJson reads back as the same curve.
nlohmann::json KeyframeCurveToJson(const KeyframeCurve& curve);

}  // namespace engine
