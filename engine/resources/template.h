#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Resources;
class SceneObject;
class World;

// An object template: a JSON tree of objects with components and their authored values,
// loaded from "<path>.json" under the resources root. See docs/architecture.md for the
// format. Templates are immutable once loaded and shared through the resource cache.
class Template {
 public:
  static constexpr std::string_view kAssetKind = "template";
  static std::shared_ptr<Template> LoadAsset(Resources& resources, const std::string& path);
  // For tests and tools: a template from JSON text. Null (after logging) when not JSON.
  static std::shared_ptr<Template> FromText(std::string_view text, std::string source_name,
                                            std::string resource_path = "");

  const std::string& ResourcePath() const { return resource_path_; }
  // The file name used in messages, e.g. "Prefab/Door.json".
  const std::string& SourceName() const { return source_name_; }
  const nlohmann::json& Json() const { return json_; }

 private:
  std::string resource_path_;
  std::string source_name_;
  nlohmann::json json_;
};

struct InstantiateResult {
  SceneObject* root = nullptr;
  std::vector<std::string> errors;  // each names the file and the JSON path
  bool authored_active = true;      // the root's own "active" as the template gives it
};

// Builds the template's objects under `parent` (the scene root when null) with the
// template's own local placement, then activates it: on-creation and when-enabled of
// its active components run inside this call, before-first-frame does not. On any
// error nothing is instantiated and every error is logged.
SceneObject* Instantiate(World& world, const Template& source, SceneObject* parent = nullptr);
InstantiateResult TryInstantiate(World& world, const Template& source, SceneObject* parent,
                                 bool log_errors);

// As TryInstantiate, but the root is left inactive under `parent` (the scene root when
// null) whatever the template says, so that no component is created yet: a copy built
// ahead of its use, which activating later (to `authored_active`) brings to life exactly
// as Instantiate would have.
InstantiateResult BuildInactive(World& world, const Template& source, SceneObject* parent,
                                bool log_errors);

// Loads the template at `path` and instantiates it; null when there is none.
SceneObject* InstantiatePath(World& world, std::string_view path, SceneObject* parent = nullptr);

}  // namespace engine
