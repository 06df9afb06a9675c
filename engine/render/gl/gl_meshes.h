#pragma once
// The primitive meshes on the GPU, each with a vertex array ready for instanced drawing.

#include <array>

#include "engine/render/gl/gl_api.h"
#include "engine/render/render_frame.h"

namespace engine::gl {

// Per-instance data as the mesh shader reads it.
struct InstanceData {
  float model[16];  // column-major
  float color[4];
};

class MeshSet {
 public:
  MeshSet() = default;
  MeshSet(const MeshSet&) = delete;
  MeshSet& operator=(const MeshSet&) = delete;
  ~MeshSet();

  void Upload();
  // Binds the mesh's vertex array with its instance attributes reading `instanceBuffer` from
  // instance number `firstInstance` on, then draws `count` instances.
  void DrawInstanced(PrimitiveMesh mesh, GLuint instanceBuffer, std::uint32_t firstInstance,
                     std::uint32_t count) const;

 private:
  struct Gpu {
    GLuint vertexArray = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
  };
  std::array<Gpu, kPrimitiveMeshCount> meshes_{};
};

}  // namespace engine::gl
