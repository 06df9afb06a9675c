// Loading AudioClip through Resources.

#include "engine/audio/audio_clip.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::LoadAsset(Resources& resources, const std::string& path) {
  const auto file = resources.Locate(path, {".ogg", ".wav", ""});
  if (!file && resources.FilesArriving()) {
    auto standIn = std::make_shared<AudioClip>();
    standIn->SetResourcePath(path);
    standIn->SetArriving(true);
    return standIn;
  }
  if (!file) {
    Log("audio clip \"" + path + "\" not found");
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  std::string error;
  // Messages name the file as it sits under the resources root.
  const std::string shown = file->lexically_relative(resources.Root()).generic_string();
  if (!LoadAudioFile(*file, *clip, error, shown)) {
    Log(error);
    return nullptr;
  }
  // Keeps the path as asked for, not the file found: "a/b" stays "a/b" when a/b.ogg was loaded.
  clip->SetResourcePath(path);
  return clip;
}

}  // namespace engine
