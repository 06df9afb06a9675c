/*
 * Draws a RenderFrame with OpenGL: the frame is first turned into a plan, then each camera pass
 * draws its meshes, debug lines and labels, and the UI and the debug overlay follow on top. Meshes
 * go through one instance buffer that is refilled per pass; everything else is collected in the
 * shared quad batch, which has to be cleared before each new use and drawn before the next. GL
 * state outlives each call, so the steps set the viewport, scissor, depth and blend state they
 * depend on. Init must have succeeded before anything is drawn, since it builds the programs,
 * buffers and atlas texture.
 */
#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/camera_math.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/null_renderer.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_geometry.h"

namespace engine {
namespace {

// An atlas holding only the solid block, for when no font was given: flat quads still draw.
std::shared_ptr<const FontAtlas> SolidOnlyAtlas() {
  // The 16 distances match the 4 x 4 size, and all are 255, so sampling at the centre (0.5, 0.5)
  // also gives 255 under linear filtering.
  auto atlas = std::make_shared<FontAtlas>();
  atlas->width = atlas->height = 4;
  atlas->distance.assign(16, 255);
  atlas->solidU = atlas->solidV = 0.5f;
  return atlas;
}

// `program` must be current, because glUniform* writes to the program in use. The mode is written
// even when fog is off, since uniforms keep their values between draws and an earlier fogged draw
// would otherwise still apply; the other fog values may stay stale then.
void SetFogUniforms(const gl::Program& program, const FogSettings* fog) {
  const bool on = fog != nullptr && fog->enabled;
  glUniform1i(program.Uniform("u_fogMode"), on ? static_cast<int>(fog->mode) : 0);
  if (!on) return;
  glUniform3f(program.Uniform("u_fogParams"), fog->density, fog->start, fog->end);
  glUniform3f(program.Uniform("u_fogColor"), fog->color.r, fog->color.g, fog->color.b);
}

// Returns the unit vector opposite to the light's travel: a direction of (0, -2, 0) gives (0, 1,
// 0).
Vec3 TowardsLight(const LightSettings& light) {
  const float length = glm::length(light.direction);
  // Written as a negated comparison so that a NaN length also takes the default direction, as a
  // near-zero one does, instead of reaching the division.
  if (!(length > 1e-6f)) return Normalize(-LightSettings{}.direction);
  return -light.direction / length;
}

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(const GlRendererOptions& options,
                                               std::string* error) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<GlRenderer> renderer(new GlRenderer());
  if (!renderer->Init(options, error)) return nullptr;
  return renderer;
}

GlRenderer::~GlRenderer() {
  // Still 0 if Init returned before generating the buffer. The other GL objects are held by
  // members.
  if (instance_buffer_ != 0) glDeleteBuffers(1, &instance_buffer_);
}

bool GlRenderer::Init(const GlRendererOptions& options, std::string* error) {
  // Both programs are built before any buffer or texture is made, so a shader failure leaves early
  // with the log in *error.
  if (!mesh_program_.Build("mesh", gl::kMeshVertexShader, gl::kMeshFragmentShader, error))
    return false;
  if (!quad_program_.Build("quad", gl::kQuadVertexShader, gl::kQuadFragmentShader, error))
    return false;
  meshes_.Upload();
  quads_.Create();
  glGenBuffers(1, &instance_buffer_);
  SetFont(options.font);
  glUseProgram(quad_program_.id());
  // The sampler value stays with the linked program, so setting it once is enough; later draws
  // bind their texture to unit 0. glUniform1i needs the program current, hence the glUseProgram
  // before it.
  glUniform1i(quad_program_.Uniform("u_texture"), 0);
  return true;
}

// Also swaps a null font or one without distances for the solid atlas, so font_ is not null after
// Init and the drawing code reads its solid coordinates unchecked. Font and texture change
// together because glyph coordinates from one would not fit the other.
void GlRenderer::SetFont(std::shared_ptr<const FontAtlas> font) {
  font_ = font != nullptr && !font->distance.empty() ? std::move(font) : SolidOnlyAtlas();
  atlas_texture_ = gl::UploadFontAtlas(*font_);
}

void GlRenderer::Draw(const RenderFrame& frame, int widthPx, int heightPx) {
  PlanFrame(frame, widthPx, heightPx, plan_);
  draw_calls_ = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, widthPx, heightPx);
  // glClear obeys the scissor and the write masks. A camera pass leaves the scissor on, and DrawUi
  // returns before turning it off when there is no UI, so without these resets the next frame
  // might clear just one camera's rectangle.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // Areas that no camera covers stay black.
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const CameraPass& pass : plan_.passes) DrawPass(frame, pass, widthPx, heightPx);
  DrawUi(frame, widthPx, heightPx);
  if (plan_.overlayText) DrawOverlay(frame, widthPx, heightPx);
  // The plan supplies the statistics, but its draw call figure is replaced by the calls actually
  // counted.
  stats_ = StatsOfPlan(plan_);
  stats_.drawCalls = draw_calls_;
  // Runs after all drawing, once this frame's sprites have been looked up.
  sprites_.DropExpired();
}

void GlRenderer::DrawPass(const RenderFrame& frame, const CameraPass& pass, int widthPx,
                          int heightPx) {
  const CameraView& camera = frame.cameras[pass.camera];
  const PixelRect rect = ViewportPixels(camera.viewport, widthPx, heightPx);
  glViewport(rect.x, rect.y, rect.width, rect.height);
  // The viewport does not limit glClear; the scissor keeps this camera's clear inside its own
  // rectangle.
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x, rect.y, rect.width, rect.height);
  // Colour and depth are cleared independently, so a camera that clears neither draws over what
  // earlier passes left there.
  GLbitfield clear = 0;
  if (camera.clearColor) {
    glClearColor(camera.clear.r, camera.clear.g, camera.clear.b, 1.0f);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  if (camera.clearDepth) {
    // Depth is cleared only while depth writes are enabled.
    glDepthMask(GL_TRUE);
    clear |= GL_DEPTH_BUFFER_BIT;
  }
  if (clear != 0) glClear(clear);

  const float aspect = static_cast<float>(rect.width) / static_cast<float>(rect.height);
  const Mat4 viewProj = ProjectionMatrix(camera, aspect) * camera.view;
  glEnable(GL_DEPTH_TEST);
  // Equal depth passes, so of two surfaces at the same depth the one drawn later shows.
  glDepthFunc(GL_LEQUAL);

  if (!pass.instances.empty()) {
    glUseProgram(mesh_program_.id());
    glUniformMatrix4fv(mesh_program_.Uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(mesh_program_.Uniform("u_view"), 1, GL_FALSE, glm::value_ptr(camera.view));
    const Vec3 towardsLight = TowardsLight(frame.light);
    glUniform3f(mesh_program_.Uniform("u_lightDir"), towardsLight.x, towardsLight.y,
                towardsLight.z);
    glUniform3f(mesh_program_.Uniform("u_lightColor"), frame.light.color.r, frame.light.color.g,
                frame.light.color.b);
    glUniform3f(mesh_program_.Uniform("u_ambient"), frame.light.ambient.r, frame.light.ambient.g,
                frame.light.ambient.b);
    SetFogUniforms(mesh_program_, &frame.fog);
    DrawMeshBatches(frame, pass);
  }
  // Lines and labels come after the meshes, whose depth can then hide them.
  if (pass.debugLines) DrawDebugLines(frame, camera, viewProj);
  if (!pass.texts.empty()) {
    UseQuadProgram(viewProj, camera.view, gl::kQuadModeDistance, &frame.fog);
    DrawTexts3D(frame, pass, camera);
  }
  // Lines and labels turn depth writes off and blending on; both are put back for whatever draws
  // next.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::DrawMeshBatches(const RenderFrame& frame, const CameraPass& pass) {
  // Entry i of the buffer matches pass.instances[i], so a batch's first and count select a range
  // of it directly. One upload thus serves all the batches of the pass.
  instances_.resize(pass.instances.size());
  for (std::size_t i = 0; i < pass.instances.size(); ++i) {
    const MeshDraw& draw = frame.meshes[pass.instances[i]];
    gl::InstanceData& data = instances_[i];
    std::memcpy(data.model, glm::value_ptr(draw.model), sizeof data.model);
    const ColorRGBA& c = draw.material.color;
    data.color[0] = c.r;
    data.color[1] = c.g;
    data.color[2] = c.b;
    // An opaque material gets alpha 1 whatever its colour says.
    data.color[3] = draw.material.transparent ? c.a : 1.0f;
  }
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
  const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(gl::InstanceData));
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last pass's data
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());

  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const GLint unlit = mesh_program_.Uniform("u_unlit");
  auto drawBatch = [&](const MeshBatch& batch) {
    // Outward triangles wind clockwise on screen (see primitive_mesh.h); a mirroring model
    // matrix reverses that.
    glFrontFace(batch.mirrored ? GL_CCW : GL_CW);
    glUniform1f(unlit, batch.unlit ? 1.0f : 0.0f);
    meshes_.DrawInstanced(batch.mesh, instance_buffer_, batch.first, batch.count);
    ++draw_calls_;
  };
  // Opaque batches write depth first. Transparent ones are then tested against that depth but do
  // not write it, so one transparent surface does not cut out another behind it that is drawn
  // later; their order is the plan's.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const MeshBatch& batch : pass.opaque) drawBatch(batch);
  if (!pass.transparent.empty()) {
    glEnable(GL_BLEND);
    // Alpha has its own source factor, GL_ONE, so that an opaque target stays opaque: drawing
    // alpha 0.5 over 1 gives 0.5 + 0.5 * 1 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const MeshBatch& batch : pass.transparent) drawBatch(batch);
  }
  // The index buffer binding belongs to the vertex array, so a later bind could alter a mesh's
  // array if it stayed bound.
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
}

// Expects the quad program to be in use already with this camera's matrices and the distance mode,
// as DrawPass sets up.
void GlRenderer::DrawTexts3D(const RenderFrame& frame, const CameraPass& pass,
                             const CameraView& camera) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_texture_.id());
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // The plan puts overlay labels last: the scene's labels first with the depth test, then the
  // overlays over everything.
  const Vec2 solid{font_->solidU, font_->solidV};
  // Carries over between the two rounds. With labels scene, scene, overlay, the first round stops
  // at n = 2 and the second starts there. A scene label placed after an overlay one would be left
  // out, so the plan's order matters.
  std::size_t n = 0;
  for (const bool overlay : {false, true}) {
    quads_.Clear();
    for (; n < pass.texts.size() && frame.texts[pass.texts[n]].overlay == overlay; ++n) {
      const TextDraw3D& text = frame.texts[pass.texts[n]];
      const Mat4 model = text.billboard ? BillboardModel(text.model, camera.view) : text.model;
      const TextLayout layout =
          LayoutText(*font_, text.utf8, {text.size, text.horizontal, text.vertical, 0.0f});
      // Maps a rectangle in the label's plane through its model matrix, giving the corners in the
      // order AddQuad expects.
      auto corners = [&](float left, float bottom, float right, float top, Vec3(&out)[4]) {
        out[0] = Vec3(model * Vec4(left, top, 0, 1));
        out[1] = Vec3(model * Vec4(right, top, 0, 1));
        out[2] = Vec3(model * Vec4(right, bottom, 0, 1));
        out[3] = Vec3(model * Vec4(left, bottom, 0, 1));
      };
      Vec3 quad[4];
      // The backing is added before the glyphs of its label; with the depth test off, the order in
      // the batch decides what lies on top.
      if (overlay && text.backing.a > 0.0f) {
        const LabelBacking b = BackingOf(layout, text.size);
        corners(b.left, b.bottom, b.right, b.top, quad);
        quads_.AddQuad(quad, solid, solid, text.backing);
      }
      for (const GlyphQuad& q : layout.quads) {
        corners(q.left, q.bottom, q.right, q.top, quad);
        quads_.AddQuad(quad, {q.u0, q.v0}, {q.u1, q.v1}, text.color);
      }
    }
    // Switched off only now, as the first round's quads have already been drawn with the test on.
    if (overlay) glDisable(GL_DEPTH_TEST);
    draw_calls_ += quads_.DrawQuads();
  }
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

void GlRenderer::DrawDebugLines(const RenderFrame& frame, const CameraView& camera,
                                const Mat4& viewProj) {
  quads_.Clear();
  for (const DebugLine& line : frame.debugLines) quads_.AddLine(line.a, line.b, line.color);
  // Passing no fog keeps the lines' colours unchanged by distance.
  UseQuadProgram(viewProj, camera.view, gl::kQuadModeColor, nullptr);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Lines are hidden by nearer meshes but leave no depth of their own, so they do not block the
  // labels drawn next.
  glDepthMask(GL_FALSE);
  draw_calls_ += quads_.DrawLines();
  glBindVertexArray(0);
}

// Sets all the per-draw state of the quad program except the texture, which the caller binds. It
// must run before the batch is drawn, not before quads are added.
void GlRenderer::UseQuadProgram(const Mat4& viewProj, const Mat4& view, int mode,
                                const FogSettings* fog) {
  glUseProgram(quad_program_.id());
  glUniformMatrix4fv(quad_program_.Uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(quad_program_.Uniform("u_view"), 1, GL_FALSE, glm::value_ptr(view));
  glUniform1i(quad_program_.Uniform("u_quadMode"), mode);
  SetFogUniforms(quad_program_, fog);
}

// Only appends glyph quads to the current batch; clearing and drawing are left to the caller.
// Positions are in pixels with y pointing up.
void GlRenderer::AddUiText(const UiText& text) {
  const ScreenRect& r = text.rect;
  const Vec2 anchor = UiTextAnchor(text);
  const float x = anchor.x;
  const float y = anchor.y;
  // A wrap width of 0 means no wrapping, so a wrapped text in a rectangle of zero or negative
  // width gets 1 instead and still wraps.
  const TextLayout layout = LayoutText(*font_, text.utf8,
                                       {text.fontSizePx, text.horizontal, text.vertical,
                                        text.wrap ? std::max(r.width, 1.0f) : 0.0f});
  for (const GlyphQuad& q : layout.quads) {
    const Vec3 corners[4] = {{x + q.left, y + q.top, 0},
                             {x + q.right, y + q.top, 0},
                             {x + q.right, y + q.bottom, 0},
                             {x + q.left, y + q.bottom, 0}};
    quads_.AddQuad(corners, {q.u0, q.v0}, {q.u1, q.v1}, text.color);
  }
}

void GlRenderer::DrawUi(const RenderFrame& frame, int widthPx, int heightPx) {
  if (plan_.uiBatches.empty()) return;
  // Undoes the last camera's rectangle and depth test, which would otherwise clip or hide the UI.
  glViewport(0, 0, widthPx, heightPx);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Maps pixels to clip space with the origin at the bottom left: at 1280 x 720, (640, 360) lands
  // on (0, 0).
  const Mat4 screen =
      glm::ortho(0.0f, static_cast<float>(widthPx), 0.0f, static_cast<float>(heightPx));
  glActiveTexture(GL_TEXTURE0);
  const Vec2 solid{font_->solidU, font_->solidV};
  for (const UiBatch& batch : plan_.uiBatches) {
    quads_.Clear();
    std::shared_ptr<const RgbaImage> sprite;
    // The batch is a range of plan_.uiOrder, which in turn holds indices into frame.ui.
    for (std::uint32_t n = batch.first; n < batch.first + batch.count; ++n) {
      const UiElement& element = frame.ui[plan_.uiOrder[n]];
      if (const auto* text = std::get_if<UiText>(&element)) {
        AddUiText(*text);
        continue;
      }
      const UiQuad& quad = std::get<UiQuad>(element);
      const FilledQuad filled = FillQuad(quad);
      const ScreenRect& r = filled.rect;
      const Vec3 corners[4] = {{r.x, r.y + r.height, 0},
                               {r.x + r.width, r.y + r.height, 0},
                               {r.x + r.width, r.y, 0},
                               {r.x, r.y, 0}};
      if (batch.sprite != nullptr) {
        sprite = quad.sprite;
        quads_.AddQuad(corners, {filled.u0, filled.v0}, {filled.u1, filled.v1}, quad.color);
      } else {
        // Both corners use the solid point of the atlas, so flat quads get full coverage in
        // distance mode and can share a draw with texts.
        quads_.AddQuad(corners, solid, solid, quad.color);
      }
    }
    // Stays null for a batch without sprite quads, which then draws from the font atlas.
    const bool usesSprite = sprite != nullptr;
    UseQuadProgram(screen, Mat4(1.0f), usesSprite ? gl::kQuadModeSprite : gl::kQuadModeDistance,
                   nullptr);
    glBindTexture(GL_TEXTURE_2D, usesSprite ? sprites_.Get(sprite) : atlas_texture_.id());
    draw_calls_ += quads_.DrawQuads();
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void GlRenderer::DrawOverlay(const RenderFrame& frame, int widthPx, int heightPx) {
  // The count shown includes this draw: the plan already knows every call of the frame.
  UiText text;
  text.utf8 = DebugOverlayText(frame.frameTimeMs, plan_.DrawCalls());
  // Scales with the window but stays readable in small ones: a height of 1080 gives 30 pixels, and
  // 360 would give 10, so 16 is used.
  text.fontSizePx = std::max(16.0f, static_cast<float>(heightPx) / 36.0f);
  text.horizontal = HorizontalAlign::Left;
  text.vertical = VerticalAlign::Top;
  text.color = {1.0f, 1.0f, 0.4f, 1.0f};
  const float margin = text.fontSizePx * 0.4f;
  // The rectangle's top edge is one margin below the window's: at height 1080 the margin is 12 and
  // the text starts at 1068.
  text.rect = {margin, 0.0f, static_cast<float>(widthPx), static_cast<float>(heightPx) - margin};
  // Measured ahead of drawing, because the backdrop needs the text's size and has to enter the
  // batch first.
  const TextLayout measured =
      LayoutText(*font_, text.utf8, {text.fontSizePx, text.horizontal, text.vertical, 0});

  glViewport(0, 0, widthPx, heightPx);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  quads_.Clear();
  const Vec2 solid{font_->solidU, font_->solidV};
  const float top = static_cast<float>(heightPx);
  // One margin above and one below the text, as `right` adds one on each side.
  const float bottom = top - measured.height - 2.0f * margin;
  const float right = measured.width + 2.0f * margin;
  const Vec3 backdrop[4] = {{0, top, 0}, {right, top, 0}, {right, bottom, 0}, {0, bottom, 0}};
  // Goes in before the glyphs so that they blend over it; the solid point lets both share the
  // atlas texture.
  quads_.AddQuad(backdrop, solid, solid, {0.0f, 0.0f, 0.0f, 0.6f});
  AddUiText(text);
  const Mat4 screen =
      glm::ortho(0.0f, static_cast<float>(widthPx), 0.0f, static_cast<float>(heightPx));
  UseQuadProgram(screen, Mat4(1.0f), gl::kQuadModeDistance, nullptr);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_texture_.id());
  draw_calls_ += quads_.DrawQuads();
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

RgbaImage GlRenderer::ReadPixels(int widthPx, int heightPx) const {
  RgbaImage image;
  // A size of zero or less gives an empty image without touching GL.
  if (widthPx <= 0 || heightPx <= 0) return image;
  image.width = widthPx;
  image.height = heightPx;
  const std::size_t row = static_cast<std::size_t>(widthPx) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(heightPx));
  // Rows arrive without padding, which the row arithmetic below relies on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads the framebuffer currently bound, which Draw leaves as the default one.
  glReadPixels(0, 0, widthPx, heightPx, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.rgba.resize(bottomUp.size());
  // GL returns the bottom row first, so the rows are reversed: with a height of 3, image row 0
  // comes from source row 2.
  for (int y = 0; y < heightPx; ++y) {
    std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * row,
                bottomUp.data() + static_cast<std::size_t>(heightPx - 1 - y) * row, row);
  }
  return image;
}

}  // namespace engine
