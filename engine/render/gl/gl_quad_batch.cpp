/*
 * Collects coloured, textured vertices on the CPU and streams them to one GL buffer when a draw is
 * asked for. Create must come first, as it makes the buffers and the fixed index pattern that
 * turns each four vertices into two triangles. A batch holds either quads or lines, since both go
 * into the same vertex list and only the draw call chosen decides how it is read. Drawing empties
 * the list for the next batch.
 */
#include "engine/render/gl/gl_quad_batch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/gl/gl_shaders.h"

namespace engine::gl {
namespace {

std::uint8_t ToByte(float channel) {
  // NaN fails the comparison and becomes 0 instead of reaching lround. A channel of 0.5 gives
  // 127.5, which rounds to 128.
  const float c = channel >= 0.0f ? std::min(channel, 1.0f) : 0.0f;
  return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

QuadVertex MakeVertex(Vec3 p, Vec2 uv, ColorRGBA c) {
  return {{p.x, p.y, p.z}, {uv.x, uv.y}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}};
}

const void* Offset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

// Points the attributes at the bound vertex buffer from byte `base` on.
void PointAttributes(std::size_t base) {
  glVertexAttribPointer(kQuadPosition, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        Offset(base + offsetof(QuadVertex, position)));
  glVertexAttribPointer(kQuadUv, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        Offset(base + offsetof(QuadVertex, uv)));
  // GL_TRUE normalises the bytes, so the shader reads 255 as 1.0.
  glVertexAttribPointer(kQuadColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                        Offset(base + offsetof(QuadVertex, color)));
}

}  // namespace

QuadBatch::~QuadBatch() {
  if (vertex_array_ != 0) glDeleteVertexArrays(1, &vertex_array_);
  if (vertex_buffer_ != 0) glDeleteBuffers(1, &vertex_buffer_);
  if (index_buffer_ != 0) glDeleteBuffers(1, &index_buffer_);
}

void QuadBatch::Create() {
  glGenVertexArrays(1, &vertex_array_);
  glGenBuffers(1, &vertex_buffer_);
  glGenBuffers(1, &index_buffer_);
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  glEnableVertexAttribArray(kQuadPosition);
  glEnableVertexAttribArray(kQuadUv);
  glEnableVertexAttribArray(kQuadColor);
  std::vector<std::uint16_t> indices;
  indices.reserve(kMaxQuadsPerDraw * 6);
  for (std::size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
    // The last quad starts at 16383 * 4 = 65532 and its fourth vertex is 65535, the largest 16-bit
    // index.
    const auto v = static_cast<std::uint16_t>(q * 4);
    // Two triangles share the diagonal from corner 0 to corner 2; quad 1 yields 4, 5, 6, 6, 7, 4.
    for (std::uint16_t i : {0, 1, 2, 2, 3, 0}) indices.push_back(static_cast<std::uint16_t>(v + i));
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
}

void QuadBatch::AddQuad(const Vec3 corners[4], Vec2 uvTopLeft, Vec2 uvBottomRight,
                        ColorRGBA color) {
  vertices_.push_back(MakeVertex(corners[0], uvTopLeft, color));
  vertices_.push_back(MakeVertex(corners[1], {uvBottomRight.x, uvTopLeft.y}, color));
  vertices_.push_back(MakeVertex(corners[2], uvBottomRight, color));
  vertices_.push_back(MakeVertex(corners[3], {uvTopLeft.x, uvBottomRight.y}, color));
}

void QuadBatch::AddLine(Vec3 a, Vec3 b, ColorRGBA color) {
  vertices_.push_back(MakeVertex(a, {0, 0}, color));
  vertices_.push_back(MakeVertex(b, {0, 0}, color));
}

void QuadBatch::Upload() {
  // Both bindings are left in place on return, because the attribute setup and the draw that
  // follow rely on them.
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  // Orphan the old storage so the driver need not wait for draws still reading it.
  const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(QuadVertex));
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
}

int QuadBatch::DrawQuads() {
  if (vertices_.empty()) return 0;
  Upload();
  const std::size_t quads = vertices_.size() / 4;
  int calls = 0;
  // Indices restart at 0 for each chunk, so the attribute base moves instead. With 20000 quads the
  // first call draws 16384 and the second 3616, starting at vertex 65536, which is byte 1572864 at
  // 24 bytes a vertex.
  for (std::size_t first = 0; first < quads; first += kMaxQuadsPerDraw) {
    const std::size_t count = std::min(kMaxQuadsPerDraw, quads - first);
    // Each chunk's vertices start at `first * 4`; the shared index buffer starts at 0.
    PointAttributes(first * 4 * sizeof(QuadVertex));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr);
    ++calls;
  }
  vertices_.clear();
  return calls;
}

int QuadBatch::DrawLines() {
  if (vertices_.empty()) return 0;
  Upload();
  // The vertex array remembers its last pointers, which a split quad batch may have left at a
  // later chunk, so they are set again.
  PointAttributes(0);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices_.size()));
  vertices_.clear();
  return 1;
}

}  // namespace engine::gl
