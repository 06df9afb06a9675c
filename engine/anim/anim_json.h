#pragma once
// Shared pieces of the animation JSON readers. Every message starts with the place it is
// about, as a JSON pointer relative to the value being read ("tracks/0/curve/keys/2").

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/anim/keyframe_curve.h"

namespace engine::anim_json {

// "null", "a string", "an array", ... for "found ..." messages.
const char* Describe(const nlohmann::json& value);

// The pointer of `key` inside `at`, with '~' and '/' escaped as JSON pointers require.
std::string Child(const std::string& at, std::string_view key);
std::string Child(const std::string& at, size_t index);

// "<at>: <what>", or just `what` at the root.
std::string Message(const std::string& at, const std::string& what);

// Fails with a message naming the first key of `object` that is not in `known`.
bool CheckKnownKeys(const nlohmann::json& object, std::initializer_list<std::string_view> known,
                    const std::string& at, std::string& error);

// A finite number that fits a float.
bool ReadFloat(const nlohmann::json& value, const std::string& at, float& out, std::string& error);

// KeyframeCurveFromJson with messages placed under `at`.
bool ReadKeyframeCurve(const nlohmann::json& json, const std::string& at, KeyframeCurve& out,
                       std::string& error);

// AnimationClipFromJson with messages placed under `at`.
bool ReadAnimationClip(const nlohmann::json& json, const std::string& at, AnimationClip& out,
                       std::string& error);

}  // namespace engine::anim_json
