/*
 * Converts animated properties to their text names and back, and works out a clip's length,
 * looping and values at a given time from its tracks. Both Sample overloads go through one loop,
 * so they agree on track order and on what is skipped.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace engine {
namespace {

// AnimatedPropertyFromName searches only this list, so an enumerator left out would have a name
// that cannot be read back.
constexpr AnimatedProperty kAllProperties[] = {
    AnimatedProperty::LocalPositionX,    AnimatedProperty::LocalPositionY,
    AnimatedProperty::LocalPositionZ,    AnimatedProperty::LocalEulerAnglesX,
    AnimatedProperty::LocalEulerAnglesY, AnimatedProperty::LocalEulerAnglesZ,
    AnimatedProperty::LocalScaleX,       AnimatedProperty::LocalScaleY,
    AnimatedProperty::LocalScaleZ,
};

}  // namespace

const char* AnimatedPropertyName(AnimatedProperty property) {
  switch (property) {
    case AnimatedProperty::LocalPositionX:
      return "localPosition.x";
    case AnimatedProperty::LocalPositionY:
      return "localPosition.y";
    case AnimatedProperty::LocalPositionZ:
      return "localPosition.z";
    case AnimatedProperty::LocalEulerAnglesX:
      return "localEulerAngles.x";
    case AnimatedProperty::LocalEulerAnglesY:
      return "localEulerAngles.y";
    case AnimatedProperty::LocalEulerAnglesZ:
      return "localEulerAngles.z";
    case AnimatedProperty::LocalScaleX:
      return "localScale.x";
    case AnimatedProperty::LocalScaleY:
      return "localScale.y";
    case AnimatedProperty::LocalScaleZ:
      return "localScale.z";
  }
  // Reached only by a value outside the enumerators, which then shares the name of LocalPositionX.
  return "localPosition.x";
}

std::optional<AnimatedProperty> AnimatedPropertyFromName(std::string_view name) {
  for (AnimatedProperty property : kAllProperties) {
    if (name == AnimatedPropertyName(property)) return property;
  }
  return std::nullopt;
}

float AnimationClip::Length() const {
  float length = 0.0f;
  for (const AnimationTrack& track : tracks) {
    // The maximum starts at 0: end times 0.5 and 2 give 2, while keys all before time 0 give 0.
    if (!track.curve.Empty()) length = std::max(length, track.curve.EndTime());
  }
  return length;
}

bool AnimationClip::Loops() const {
  return std::any_of(tracks.begin(), tracks.end(), [](const AnimationTrack& track) {
    // A one-key curve never counts as looping, whatever its wrap mode, and wrapping before the
    // first key is not considered.
    return !track.curve.Empty() && track.curve.Keys().size() > 1 &&
           track.curve.PostWrap() != WrapMode::Hold;
  });
}

void AnimationClip::Sample(float time, const Sink& sink) const {
  for (const AnimationTrack& track : tracks) {
    if (track.curve.Empty()) continue;
    sink(track.path, track.property, track.curve.Evaluate(time));
  }
}

std::vector<AnimatedValue> AnimationClip::Sample(float time) const {
  std::vector<AnimatedValue> values;
  // An upper bound, since empty tracks add no value.
  values.reserve(tracks.size());
  Sample(time, [&values](const std::string& path, AnimatedProperty property, float value) {
    values.push_back(AnimatedValue{path, property, value});
  });
  return values;
}

}  // namespace engine
