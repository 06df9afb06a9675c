#include "engine/anim/keyframe_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// x modulo m in [0, m) for m > 0, also for negative x.
float PositiveModulo(float x, float m) {
  float r = std::fmod(x, m);
  if (r < 0.0f) r += m;
  // r + m can round up to m itself.
  if (r >= m) r = 0.0f;
  return r;
}

// Maps a time outside [start, end] into it for the looping modes.
float WrapTime(float t, float start, float end, WrapMode mode) {
  const float duration = end - start;
  const float offset = t - start;
  if (!std::isfinite(offset)) return start;
  if (mode == WrapMode::Repeat) return start + PositiveModulo(offset, duration);
  float phase = PositiveModulo(offset, 2.0f * duration);
  if (phase > duration) phase = 2.0f * duration - phase;
  return start + phase;
}

// The Hermite basis at the segment fraction s.
struct HermiteBasis {
  float h00, h10, h01, h11;
  explicit HermiteBasis(float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    h10 = s3 - 2.0f * s2 + s;
    h01 = -2.0f * s3 + 3.0f * s2;
    h11 = s3 - s2;
  }
};

// Cubic Hermite on one segment; tangents are per second, so they scale by its duration.
float Hermite(const Keyframe& a, const Keyframe& b, float t) {
  const float duration = b.time - a.time;
  // Most authored segments last one second (a tween's 0 to 1): dividing and multiplying by
  // exactly 1 change no bit, so that segment skips them with the same result. The products
  // keep their order ((h * duration) * tangent): another grouping rounds differently.
  if (duration == 1.0f) {
    const HermiteBasis h(t - a.time);
    return h.h00 * a.value + h.h10 * a.outTangent + h.h01 * b.value + h.h11 * b.inTangent;
  }
  const HermiteBasis h((t - a.time) / duration);
  return h.h00 * a.value + h.h10 * duration * a.outTangent + h.h01 * b.value +
         h.h11 * duration * b.inTangent;
}

}  // namespace

KeyframeCurve::KeyframeCurve(const std::vector<Keyframe>& keys, WrapMode pre, WrapMode post)
    : pre_(pre), post_(post) {
  for (const Keyframe& key : keys) AddKey(key);
}

KeyframeCurve KeyframeCurve::Linear(const std::vector<std::pair<float, float>>& points,
                                    WrapMode pre, WrapMode post) {
  KeyframeCurve curve({}, pre, post);
  for (const auto& [time, value] : points) curve.AddKey(Keyframe{time, value, 0.0f, 0.0f});
  std::vector<Keyframe>& keys = curve.keys_;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const float slope = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
    keys[i].outTangent = slope;
    keys[i + 1].inTangent = slope;
  }
  if (keys.size() >= 2) {
    keys.front().inTangent = keys.front().outTangent;
    keys.back().outTangent = keys.back().inTangent;
  }
  return curve;
}

KeyframeCurve KeyframeCurve::Constant(float value) {
  return KeyframeCurve({Keyframe{0.0f, value, 0.0f, 0.0f}});
}

void KeyframeCurve::AddKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float time) { return k.time < time; });
  if (it != keys_.end() && it->time == key.time) {
    *it = key;
  } else {
    keys_.insert(it, key);
  }
}

float KeyframeCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1 || std::isnan(t)) return keys_.front().value;
  const float start = keys_.front().time;
  const float end = keys_.back().time;
  if (t < start) {
    if (pre_ == WrapMode::Hold) return keys_.front().value;
    t = WrapTime(t, start, end, pre_);
  } else if (t > end) {
    if (post_ == WrapMode::Hold) return keys_.back().value;
    t = WrapTime(t, start, end, post_);
  }
  // The right key of the segment holding t: the first key after t, or the last key, so that
  // a time exactly on an inner key starts that key's segment and t == end ends the last one.
  auto right = std::upper_bound(keys_.begin() + 1, keys_.end() - 1, t,
                                [](float time, const Keyframe& k) { return time < k.time; });
  return Hermite(*(right - 1), *right, t);
}

const char* WrapModeName(WrapMode mode) {
  switch (mode) {
    case WrapMode::Hold:
      return "hold";
    case WrapMode::Repeat:
      return "repeat";
    case WrapMode::PingPong:
      return "pingpong";
  }
  return "hold";
}

}  // namespace engine
