#pragma once
// The OpenGL ES 3.0 / WebGL2 renderer.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/font_atlas.h"
#include "engine/render/gl/gl_meshes.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_quad_batch.h"
#include "engine/render/gl/gl_textures.h"
#include "engine/render/render_plan.h"
#include "engine/render/renderer.h"

namespace engine {

struct GlRendererOptions {
  // The glyphs of every text; null: texts are not drawn (flat quads and sprites still are).
  std::shared_ptr<const FontAtlas> font;
};

class GlRenderer final : public Renderer {
 public:
  // Needs the OpenGL ES 3 (or WebGL2) context current on this thread, now and for every later
  // call including destruction. Empty, with *error set, when the shaders do not build.
  static std::unique_ptr<GlRenderer> Create(const GlRendererOptions& options, std::string* error);
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  ~GlRenderer() override;

  void Draw(const RenderFrame& frame, int widthPx, int heightPx) override;
  const RenderStats& LastFrameStats() const override { return stats_; }

  // Draws the texts with `font` from the next frame on (null: texts are no longer drawn).
  void SetFont(std::shared_ptr<const FontAtlas> font);

  // The default framebuffer's pixels, first row at the top. Valid between Draw and the host's
  // buffer swap (after the swap the back buffer's content is undefined).
  RgbaImage ReadPixels(int widthPx, int heightPx) const;

 private:
  GlRenderer() = default;
  bool Init(const GlRendererOptions& options, std::string* error);
  void DrawPass(const RenderFrame& frame, const CameraPass& pass, int widthPx, int heightPx);
  void DrawMeshBatches(const RenderFrame& frame, const CameraPass& pass);
  void DrawTexts3D(const RenderFrame& frame, const CameraPass& pass, const CameraView& camera);
  void DrawDebugLines(const RenderFrame& frame, const CameraView& camera, const Mat4& viewProj);
  void DrawUi(const RenderFrame& frame, int widthPx, int heightPx);
  void DrawOverlay(const RenderFrame& frame, int widthPx, int heightPx);
  void AddUiText(const UiText& text);
  void UseQuadProgram(const Mat4& viewProj, const Mat4& view, int mode, const FogSettings* fog);

  std::shared_ptr<const FontAtlas> font_;
  gl::Program mesh_program_;
  gl::Program quad_program_;
  gl::MeshSet meshes_;
  gl::QuadBatch quads_;
  gl::Texture atlas_texture_;
  gl::SpriteTextures sprites_;
  GLuint instance_buffer_ = 0;
  std::vector<gl::InstanceData> instances_;
  FramePlan plan_;
  RenderStats stats_;
  int draw_calls_ = 0;
};

}  // namespace engine
