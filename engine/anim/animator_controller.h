#pragma once
// The definition of an animator controller: one integer parameter picks the clip to play.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/animation_clip.h"

namespace engine {

class Resources;

// Loaded as an asset from "<path>.json" (see AnimatorControllerFromJson for the form).
class AnimatorController {
 public:
  static constexpr std::string_view kAssetKind = "animator controller";
  // nullptr after logging "<path>.json: <place>: <what is wrong>" when nothing loads.
  static std::shared_ptr<AnimatorController> LoadAsset(Resources& resources,
                                                       const std::string& path);

  std::string parameter;                       // e.g. "Ani"
  std::map<int, std::string> clipNameByValue;  // parameter value -> clip name
  int defaultValue = 0;                        // the parameter's value at start
  std::vector<AnimationClip> clips;            // names are unique

  // nullptr when no clip has that name.
  const AnimationClip* FindClip(std::string_view name) const;
  // The clip for a parameter value; nullptr when the value maps to none.
  const AnimationClip* ClipFor(int value) const;

  const std::string& ResourcePath() const { return resource_path_; }
  void SetResourcePath(std::string path) { resource_path_ = std::move(path); }

 private:
  std::string resource_path_;
};

// Reads
//   {"parameter": "Ani", "clips": {"0": "idle", "1": "swim"}, "default": 0,
//    "animations": [{"name": "idle", "tracks": [...]}, {"name": "swim", ...}]}
// "clips" keys are whole numbers and every name must be one of "animations"; "default"
// (0 when absent) must be one of the "clips" keys. On failure returns false, leaves `out`
// unchanged and names the place as a JSON pointer ("animations/1/tracks/0/curve: ...").
bool AnimatorControllerFromJson(const nlohmann::json& json, AnimatorController& out,
                                std::string& error);

}  // namespace engine
