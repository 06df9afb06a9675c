// Reading AnimationClip from JSON.

#include <nlohmann/json.hpp>

#include "engine/anim/anim_json.h"
#include "engine/anim/animation_clip.h"

namespace engine {
namespace anim_json {
namespace {

// "" or names joined by single '/'.
bool ReadObjectPath(const nlohmann::json& value, const std::string& at, std::string& out,
                    std::string& error) {
  if (!value.is_string()) {
    error =
        Message(at, std::string("expected an object path (a string), found ") + Describe(value));
    return false;
  }
  const std::string& path = value.get_ref<const std::string&>();
  // "Body/Tail" and "" pass; "/Tail", "Tail/" and "Body//Tail" each contain an empty name and
  // fail.
  if (!path.empty() &&
      (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)) {
    error = Message(
        at, "object path \"" + path + "\" has an empty name (write names joined by single '/')");
    return false;
  }
  out = path;
  return true;
}

bool ReadProperty(const nlohmann::json& value, const std::string& at, AnimatedProperty& out,
                  std::string& error) {
  if (!value.is_string()) {
    error = Message(at, std::string("expected a property name, found ") + Describe(value));
    return false;
  }
  // The match is exact, including case, and get_ref is allowed here because the value is known to
  // be a string.
  const auto property = AnimatedPropertyFromName(value.get_ref<const std::string&>());
  if (!property) {
    error = Message(at, "unknown property \"" + value.get<std::string>() +
                            "\" (expected localPosition, localEulerAngles or localScale "
                            "followed by .x, .y or .z)");
    return false;
  }
  out = *property;
  return true;
}

// Fills out field by field, so a failure can leave it half read. ReadAnimationClip therefore hands
// in a fresh track each time and drops it on failure.
bool ReadTrack(const nlohmann::json& json, const std::string& at, AnimationTrack& out,
               std::string& error) {
  if (!json.is_object()) {
    error = Message(at, std::string("expected a track object, found ") + Describe(json));
    return false;
  }
  if (!CheckKnownKeys(json, {"path", "property", "curve"}, at, error)) return false;
  // Checked before the lookups below, because operator[] on a const JSON object requires the key
  // to exist.
  for (const char* required : {"property", "curve"}) {
    if (!json.contains(required)) {
      error = Message(at, std::string("missing \"") + required + "\"");
      return false;
    }
  }
  // Without "path" the track keeps its default "", which is the animated object itself.
  if (json.contains("path") && !ReadObjectPath(json["path"], Child(at, "path"), out.path, error)) {
    return false;
  }
  if (!ReadProperty(json["property"], Child(at, "property"), out.property, error)) return false;
  const std::string curveAt = Child(at, "curve");
  if (!ReadKeyframeCurve(json["curve"], curveAt, out.curve, error)) return false;
  // A curve can be read successfully and still hold no keys; a clip's track may not, so that is
  // rejected here at the curve's place.
  if (out.curve.Empty()) {
    error = Message(curveAt, "a track's curve needs at least one key");
    return false;
  }
  return true;
}

}  // namespace

// Reads everything into a local clip and moves it to out as the last step, so a failure anywhere
// leaves the caller's clip as it was. The first problem found ends the reading, and error
// describes that one alone.
bool ReadAnimationClip(const nlohmann::json& json, const std::string& at, AnimationClip& out,
                       std::string& error) {
  if (!json.is_object()) {
    error = Message(at, std::string("expected a clip {\"name\": ..., \"tracks\": [...]}, found ") +
                            Describe(json));
    return false;
  }
  // "comment" is accepted so that authors can annotate a clip, but its value is neither checked
  // nor kept.
  if (!CheckKnownKeys(json, {"name", "tracks", "comment"}, at, error)) return false;
  AnimationClip clip;
  auto name = json.find("name");
  // The order matters: the iterator may be dereferenced only if the key was found, and get_ref
  // throws unless the value is a string.
  if (name == json.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    // A missing key is reported at the clip, since it has no place of its own; a wrong value is
    // reported at "name". An empty string is shown as "" because Describe would tell only its
    // kind.
    error = name == json.end()
                ? Message(at, "missing \"name\"")
                : Message(Child(at, "name"), std::string("expected a non-empty string, found ") +
                                                 (name->is_string() ? "\"\"" : Describe(*name)));
    return false;
  }
  clip.name = name->get<std::string>();
  auto tracks = json.find("tracks");
  if (tracks == json.end() || !tracks->is_array()) {
    error = tracks == json.end()
                ? Message(at, "missing \"tracks\"")
                : Message(Child(at, "tracks"),
                          std::string("expected an array of tracks, found ") + Describe(*tracks));
    return false;
  }
  // An empty array passes and gives a clip with no tracks, whose length is 0.
  for (size_t i = 0; i < tracks->size(); ++i) {
    const std::string trackAt = Child(Child(at, "tracks"), i);
    AnimationTrack track;
    if (!ReadTrack((*tracks)[i], trackAt, track, error)) return false;
    // Each track is compared with those accepted before it, so the later of two duplicates is the
    // one reported. If tracks 0 and 2 both drive "Tail" localScale.x, the error is placed at
    // tracks/2 and ends with "like tracks/0". The same path with another property is allowed.
    for (size_t j = 0; j < clip.tracks.size(); ++j) {
      if (clip.tracks[j].path == track.path && clip.tracks[j].property == track.property) {
        error = Message(trackAt, "drives \"" + track.path + "\" " +
                                     AnimatedPropertyName(track.property) + " like tracks/" +
                                     std::to_string(j));
        return false;
      }
    }
    // The move empties track's strings and curve, so it has to come after the duplicate check that
    // reads them.
    clip.tracks.push_back(std::move(track));
  }
  out = std::move(clip);
  return true;
}

}  // namespace anim_json

bool AnimationClipFromJson(const nlohmann::json& json, AnimationClip& out, std::string& error) {
  // The empty place makes the clip the root, so messages start with places such as
  // "tracks/0/property".
  return anim_json::ReadAnimationClip(json, "", out, error);
}

}  // namespace engine
