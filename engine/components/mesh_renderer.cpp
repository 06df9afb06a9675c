/*
 * Gives mesh renderers their shared list id, copy-on-first-use materials, and field visiting in
 * which the mesh shape travels as a name.
 */
#include "engine/components/mesh_renderer.h"

#include "engine/resources/field_visitor.h"

namespace engine {

ComponentListId MeshRenderer::List() {
  static const ComponentListId id = RegisterComponentList(ListMembership::WhileLive);
  return id;
}

Material* MeshRenderer::GetMaterial() {
  if (!has_private_) {
    // The copy replaces sharedMaterial itself, so SharedMaterial() returns it from now on; with no
    // material set, a default one is made.
    sharedMaterial =
        sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    has_private_ = true;
  }
  return sharedMaterial.get();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  sharedMaterial = std::move(material);
  // The next GetMaterial() copies again, leaving the newly assigned asset untouched.
  has_private_ = false;
}

namespace {
// Indexed by MeshShape value, so the order must match the enum: "capsule" at 3 is Capsule.
constexpr const char* kMeshNames[] = {"none",     "box",   "sphere",     "capsule",
                                      "cylinder", "plane", "octahedron", "quad"};
}  // namespace

void MeshRenderer::VisitFields(FieldVisitor& v) {
  // Authored by name ("box", "sphere", …); an unknown name draws nothing, and says so.
  const auto index = static_cast<size_t>(mesh);
  std::string name = index < std::size(kMeshNames) ? kMeshNames[index] : "none";
  v.Field("mesh", name);
  // The visitor may have changed the name; an untouched one maps back to the same shape below.
  mesh = MeshShape::None;
  bool known = false;
  for (size_t i = 0; i < std::size(kMeshNames); ++i) {
    if (name == kMeshNames[i]) {
      mesh = static_cast<MeshShape>(i);
      known = true;
    }
  }
  if (!known) {
    std::string names;
    for (const char* n : kMeshNames) names += std::string(names.empty() ? "" : ", ") + n;
    v.Unknown("mesh", "no mesh is named \"" + name.substr(0, 64) + "\" (the names: " + names +
                          "); nothing is drawn");
  }
  v.Field("material", sharedMaterial);
  v.Field("layer", layer);
}

}  // namespace engine
