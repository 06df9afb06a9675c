#pragma once
// Streams quads (UI, texts) and lines to the GPU and draws them.

#include <cstdint>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/gl/gl_api.h"

namespace engine::gl {

struct QuadVertex {
  float position[3];
  float uv[2];
  std::uint8_t color[4];
};

class QuadBatch {
 public:
  QuadBatch() = default;
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;
  ~QuadBatch();

  void Create();
  void Clear() { vertices_.clear(); }
  // Corners in order top-left, top-right, bottom-right, bottom-left; uv of top-left and
  // bottom-right.
  void AddQuad(const Vec3 corners[4], Vec2 uvTopLeft, Vec2 uvBottomRight, ColorRGBA color);
  void AddLine(Vec3 a, Vec3 b, ColorRGBA color);
  bool Empty() const { return vertices_.empty(); }
  // Uploads what was added and draws it as quads (or as lines); returns the draw calls made
  // (the index buffer holds kMaxQuadsPerDraw quads, so larger batches are split).
  int DrawQuads();
  int DrawLines();

  static constexpr std::size_t kMaxQuadsPerDraw = 16384;  // 4 vertices each fit 16-bit indices

 private:
  void Upload();
  GLuint vertex_array_ = 0;
  GLuint vertex_buffer_ = 0;
  GLuint index_buffer_ = 0;
  std::vector<QuadVertex> vertices_;
};

}  // namespace engine::gl
