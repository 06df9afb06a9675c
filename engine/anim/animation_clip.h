#pragma once
// Animation clips: keyframe curves that drive transform properties of an object and of the
// objects below it. No scene dependency: whoever applies a clip resolves the paths.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/keyframe_curve.h"

namespace engine {

// One coordinate of a transform's local position, local Euler angles (degrees) or local scale.
enum class AnimatedProperty {
  LocalPositionX,
  LocalPositionY,
  LocalPositionZ,
  LocalEulerAnglesX,
  LocalEulerAnglesY,
  LocalEulerAnglesZ,
  LocalScaleX,
  LocalScaleY,
  LocalScaleZ,
};

// Which transform vector a property belongs to.
enum class TransformVector { LocalPosition, LocalEulerAngles, LocalScale };

// The enumerators run x, y, z per vector, in the order of TransformVector.
constexpr TransformVector VectorOf(AnimatedProperty property) {
  return static_cast<TransformVector>(static_cast<int>(property) / 3);
}
// 0 for x, 1 for y, 2 for z.
constexpr int AxisOf(AnimatedProperty property) {
  return static_cast<int>(property) % 3;
}
// "localPosition.x", ..., "localScale.z".
const char* AnimatedPropertyName(AnimatedProperty property);
std::optional<AnimatedProperty> AnimatedPropertyFromName(std::string_view name);

struct AnimationTrack {
  // The driven object relative to the animated object: "" is the object itself, "Tail" a
  // child, "Body/Tail" a grandchild.
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPositionX;
  KeyframeCurve curve;
};

struct AnimatedValue {
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPositionX;
  float value = 0.0f;
  friend bool operator==(const AnimatedValue&, const AnimatedValue&) = default;
};

// Whether a clip loops is up to its curves' wrap modes.
struct AnimationClip {
  std::string name;
  std::vector<AnimationTrack> tracks;

  // The last key time over all tracks (0 with no keys).
  float Length() const;
  // True when some track repeats or ping-pongs after its last key.
  bool Loops() const;

  using Sink = std::function<void(const std::string& path, AnimatedProperty property, float value)>;
  // Every track's value at `time`, in track order; tracks with empty curves are skipped.
  void Sample(float time, const Sink& sink) const;
  std::vector<AnimatedValue> Sample(float time) const;
};

// Reads {"name": "swim", "tracks": [{"path": "Tail", "property": "localEulerAngles.y",
// "curve": {...}}]}. "path" defaults to ""; a track's curve must have keys; two tracks may not
// drive the same path and property. On failure returns false, leaves `out` unchanged and
// names the place as a JSON pointer relative to the clip ("tracks/0/property: ...").
bool AnimationClipFromJson(const nlohmann::json& json, AnimationClip& out, std::string& error);

}  // namespace engine
