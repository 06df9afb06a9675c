#include "engine/components/mesh_renderer.h"

#include "engine/resources/field_visitor.h"

namespace engine {

ComponentListId MeshRenderer::List() {
  static const ComponentListId id = RegisterComponentList(ListMembership::WhileLive);
  return id;
}

Material* MeshRenderer::GetMaterial() {
  if (!has_private_) {
    sharedMaterial =
        sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    has_private_ = true;
  }
  return sharedMaterial.get();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  sharedMaterial = std::move(material);
  has_private_ = false;
}

namespace {
constexpr const char* kMeshNames[] = {"none",     "box",   "sphere",     "capsule",
                                      "cylinder", "plane", "octahedron", "quad"};
}  // namespace

void MeshRenderer::VisitFields(FieldVisitor& v) {
  // Authored by name ("box", "sphere", …); an unknown name draws nothing.
  const auto index = static_cast<size_t>(mesh);
  std::string name = index < std::size(kMeshNames) ? kMeshNames[index] : "none";
  v.Field("mesh", name);
  mesh = MeshShape::None;
  for (size_t i = 0; i < std::size(kMeshNames); ++i) {
    if (name == kMeshNames[i]) mesh = static_cast<MeshShape>(i);
  }
  v.Field("material", sharedMaterial);
  v.Field("layer", layer);
}

}  // namespace engine
