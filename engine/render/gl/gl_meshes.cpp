/*
 * Keeps one vertex array per primitive mesh and draws many copies of a mesh with one call. Upload
 * stores the static vertices and indices and switches on five per-instance attributes without
 * giving them a source; DrawInstanced points those at the caller's buffer just before it draws.
 * Upload therefore has to run before drawing, and it needs a current GL context.
 */
#include "engine/render/gl/gl_meshes.h"

#include <cstddef>

#include "engine/render/gl/gl_shaders.h"
#include "engine/render/primitive_mesh.h"

namespace engine::gl {
namespace {

const void* Offset(std::size_t bytes) {
  // With a buffer bound to GL_ARRAY_BUFFER, GL takes the pointer argument as a byte offset into
  // that buffer.
  return reinterpret_cast<const void*>(bytes);
}

}  // namespace

MeshSet::~MeshSet() {
  for (Gpu& gpu : meshes_) {
    // Zero marks a name that was never generated, so a set that was never uploaded makes no GL
    // calls here.
    if (gpu.vertexArray != 0) glDeleteVertexArrays(1, &gpu.vertexArray);
    if (gpu.vertices != 0) glDeleteBuffers(1, &gpu.vertices);
    if (gpu.indices != 0) glDeleteBuffers(1, &gpu.indices);
  }
}

void MeshSet::Upload() {
  for (int i = 0; i < kPrimitiveMeshCount; ++i) {
    const MeshData data = GeneratePrimitiveMesh(static_cast<PrimitiveMesh>(i));
    Gpu& gpu = meshes_[static_cast<std::size_t>(i)];
    glGenVertexArrays(1, &gpu.vertexArray);
    glGenBuffers(1, &gpu.vertices);
    glGenBuffers(1, &gpu.indices);
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kMeshPosition);
    glVertexAttribPointer(kMeshPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          Offset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kMeshNormal);
    glVertexAttribPointer(kMeshNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          Offset(offsetof(MeshVertex, normal)));
    for (unsigned column = 0; column < 5; ++column) {  // four model columns and the colour
      glEnableVertexAttribArray(kMeshModelColumn0 + column);
      // Divisor 1 advances the attribute once per instance instead of once per vertex.
      glVertexAttribDivisor(kMeshModelColumn0 + column, 1);
    }
    // The vertex array records this binding, so it must be made while the array is bound;
    // DrawInstanced then gets the indices without binding them again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    gpu.indexCount = static_cast<GLsizei>(data.indices.size());
  }
  glBindVertexArray(0);
}

void MeshSet::DrawInstanced(PrimitiveMesh mesh, GLuint instanceBuffer, std::uint32_t firstInstance,
                            std::uint32_t count) const {
  const Gpu& gpu = meshes_[static_cast<std::size_t>(mesh)];
  glBindVertexArray(gpu.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // The draw call takes no first instance, so the start is folded into the attribute offsets.
  // InstanceData is 80 bytes, so instance 3 starts at byte 240 and its model column 2 at 240 + 32
  // = 272.
  const std::size_t base = static_cast<std::size_t>(firstInstance) * sizeof(InstanceData);
  for (unsigned column = 0; column < 4; ++column) {
    glVertexAttribPointer(
        kMeshModelColumn0 + column, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
        Offset(base + offsetof(InstanceData, model) + column * 4 * sizeof(float)));
  }
  glVertexAttribPointer(kMeshColor, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        Offset(base + offsetof(InstanceData, color)));
  glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(count));
}

}  // namespace engine::gl
