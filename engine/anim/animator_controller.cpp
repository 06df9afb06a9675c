/*
 * Turns a parsed JSON object into a checked table that maps an integer to an animation clip, and
 * answers lookups in it. Reading runs in stages over one local definition: clips first, then the
 * value map that refers to them by name, then the default that must be a key of that map. The
 * first problem stops the reading with a message that names its place. Lookups go from value to
 * name to clip, and the pointers they return point into the definition's own clip vector.
 */
#include "engine/anim/animator_controller.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/anim/anim_json.h"

namespace engine {
namespace {

using anim_json::Child;
using anim_json::Describe;
using anim_json::Message;

// Succeeds when from_chars consumes the entire text: "-3" gives -3, while "1.5" stops at the dot
// and "7 " at the space, so both are refused. A leading "+" and a number too large for int also
// fail.
bool ParseWholeNumber(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [rest, failure] = std::from_chars(text.data(), end, out);
  return failure == std::errc() && rest == end && !text.empty();
}

bool ReadClips(const nlohmann::json& list, AnimatorController& def, std::string& error) {
  if (!list.is_array()) {
    error =
        Message("animations", std::string("expected an array of clips, found ") + Describe(list));
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = Child("animations", i);
    AnimationClip clip;
    if (!anim_json::ReadAnimationClip(list[i], at, clip, error)) return false;
    // Searches the clips accepted so far, so the later of two equal names is the one reported.
    // FindClip returns the first match, so a duplicate could never be reached by name.
    if (def.FindClip(clip.name) != nullptr) {
      error = Message(Child(at, "name"), "a clip named \"" + clip.name + "\" comes earlier");
      return false;
    }
    def.clips.push_back(std::move(clip));
  }
  return true;
}

// Needs def.clips to be filled already, because each name is looked up there.
bool ReadClipMap(const nlohmann::json& map, AnimatorController& def, std::string& error) {
  if (!map.is_object() || map.empty()) {
    error = Message("clips", std::string("expected an object {\"<value>\": \"<clip name>\"} with "
                                         "at least one entry, found ") +
                                 (map.is_object() ? "an empty object" : Describe(map)));
    return false;
  }
  for (auto it = map.begin(); it != map.end(); ++it) {
    const std::string at = Child("clips", it.key());
    int value = 0;
    if (!ParseWholeNumber(it.key(), value)) {
      error = Message(at, "\"" + it.key() + "\" is not a whole number");
      return false;
    }
    if (!it->is_string()) {
      error = Message(at, std::string("expected a clip name, found ") + Describe(*it));
      return false;
    }
    const std::string& name = it->get_ref<const std::string&>();
    if (def.FindClip(name) == nullptr) {
      error = Message(at, "no clip named \"" + name + "\" in \"animations\"");
      return false;
    }
    // Different keys can parse to the same number: "1" and "01" both give 1. emplace keeps the
    // existing entry and reports false, so the second becomes an error rather than replacing the
    // first.
    if (!def.clipNameByValue.emplace(value, name).second) {
      error = Message(at, "value " + std::to_string(value) + " is mapped twice");
      return false;
    }
  }
  return true;
}

bool ReadDefault(const nlohmann::json& json, AnimatorController& def, std::string& error) {
  auto it = json.find("default");
  if (it != json.end()) {
    // The test is on the stored JSON type, so 1.0 is refused although its value is whole.
    if (!it->is_number_integer() || it->get<int64_t>() < std::numeric_limits<int>::min() ||
        it->get<int64_t>() > std::numeric_limits<int>::max()) {
      error =
          Message("default", std::string("expected a whole number, found ") +
                                 (it->is_number() ? "a fraction or a huge number" : Describe(*it)));
      return false;
    }
    def.defaultValue = it->get<int>();
  }
  // Also runs when "default" is absent: the value is then 0, and "clips" must have a key for it.
  // The error points at "clips" in that case, since there is no "default" entry to name.
  if (def.clipNameByValue.count(def.defaultValue) == 0) {
    error = Message(
        it != json.end() ? "default" : "clips",
        "the default value " + std::to_string(def.defaultValue) + " has no clip in \"clips\"");
    return false;
  }
  return true;
}

}  // namespace

// The result points into the clips vector, so adding or removing clips can leave it dangling.
const AnimationClip* AnimatorController::FindClip(std::string_view name) const {
  for (const AnimationClip& clip : clips) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

const AnimationClip* AnimatorController::ClipFor(int value) const {
  auto it = clipNameByValue.find(value);
  return it == clipNameByValue.end() ? nullptr : FindClip(it->second);
}

bool AnimatorControllerFromJson(const nlohmann::json& json, AnimatorController& out,
                                std::string& error) {
  if (!json.is_object()) {
    error = std::string("expected an animator controller object, found ") + Describe(json);
    return false;
  }
  if (!anim_json::CheckKnownKeys(json, {"parameter", "clips", "default", "animations", "comment"},
                                 "", error)) {
    return false;
  }
  for (const char* required : {"parameter", "clips", "animations"}) {
    if (!json.contains(required)) {
      error = std::string("missing \"") + required + "\"";
      return false;
    }
  }
  // Everything is read into a local definition, so a failure at any stage leaves out as it was.
  AnimatorController def;
  const nlohmann::json& parameter = json["parameter"];
  if (!parameter.is_string() || parameter.get_ref<const std::string&>().empty()) {
    error = Message("parameter", std::string("expected a parameter name, found ") +
                                     (parameter.is_string() ? "\"\"" : Describe(parameter)));
    return false;
  }
  def.parameter = parameter.get<std::string>();
  if (!ReadClips(json["animations"], def, error)) return false;
  if (!ReadClipMap(json["clips"], def, error)) return false;
  if (!ReadDefault(json, def, error)) return false;
  // The move below replaces every member of out, including its resource path, so the path is
  // copied across first.
  def.SetResourcePath(out.ResourcePath());
  out = std::move(def);
  return true;
}

}  // namespace engine
