#pragma once
#include <memory>
#include <string>

#include "engine/math/vec.h"

namespace engine {

class Resources;

// A material: colour and blending. Shared by every renderer that uses it; a renderer
// makes a private copy on the first change through it (MeshRenderer::GetMaterial).
// Authored as "<path>.json": {"color": "#rrggbb" | [r,g,b,a], "transparent": false,
// "unlit": false}.
class Material {
 public:
  static constexpr std::string_view kAssetKind = "material";
  static std::shared_ptr<Material> LoadAsset(Resources& resources, const std::string& path);

  ColorRGBA color;
  bool transparent = false;
  bool unlit = false;

  const std::string& ResourcePath() const { return resource_path_; }
  void SetResourcePath(std::string path) { resource_path_ = std::move(path); }

 private:
  std::string resource_path_;
};

}  // namespace engine
