// Loading AnimatorController definitions through Resources.

#include <nlohmann/json.hpp>

#include "engine/anim/animator_controller.h"
#include "engine/platform/log.h"
#include "engine/resources/resources.h"

namespace engine {

std::shared_ptr<AnimatorController> AnimatorController::LoadAsset(Resources& resources,
                                                                  const std::string& path) {
  const auto text = resources.ReadText(path, {".json"});
  if (!text) {
    Log("animator controller \"" + path + "\" not found");
    return nullptr;
  }
  const std::string source = path + ".json";
  // With the exception flag false, a syntax error yields a discarded value instead of throwing,
  // hence the check that follows.
  const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded()) {
    Log(source + ": not valid JSON");
    return nullptr;
  }
  auto controller = std::make_shared<AnimatorController>();
  std::string error;
  // The error already starts with the place inside the document where there is one, so only the
  // file name is put before it.
  if (!AnimatorControllerFromJson(json, *controller, error)) {
    Log(source + ": " + error);
    return nullptr;
  }
  // Reading carries over the path the new object had, which is empty, so the real one is set here.
  controller->SetResourcePath(path);
  return controller;
}

}  // namespace engine
