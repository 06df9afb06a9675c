#pragma once
#include <memory>
#include <string>

#include "engine/assets/material.h"
#include "engine/scene/component.h"

namespace engine {

enum class MeshShape : int32_t {
  None = 0,
  Box = 1,
  Sphere = 2,
  Capsule = 3,
  Cylinder = 4,
  Plane = 5,
  Octahedron = 6,
  Quad = 7
};

// Draws a generated primitive mesh with a material. The shared material is the asset
// itself (changing it colours every renderer that shares it); GetMaterial() gives this
// renderer a private copy on first use, so changes through it stay on this renderer.
class MeshRenderer : public Component {
  MS_COMPONENT(MeshRenderer)
  // The world's list of live mesh renderers (World::ListInSceneOrder).
  static ComponentListId List();
  MeshRenderer() { JoinList(List()); }
  MeshShape mesh = MeshShape::Box;
  std::shared_ptr<Material> sharedMaterial;
  int32_t layer = 0;  // cameras draw the layers in their culling mask

  Material* GetMaterial();
  const std::shared_ptr<Material>& SharedMaterial() const { return sharedMaterial; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  bool HasPrivateMaterial() const { return has_private_; }

  void VisitFields(FieldVisitor& v) override;

 private:
  bool has_private_ = false;
};

}  // namespace engine
