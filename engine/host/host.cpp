#include "engine/host/host.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/file_bytes.h"
#include "engine/render/font_atlas_file.h"
#include "engine/render/gl/gl_renderer.h"

namespace engine {
namespace {

constexpr float kFirstFrameTime = 1.0f / 60.0f;

std::shared_ptr<const FontAtlas> LoadFont(const std::string& path) {
  if (path.empty()) {
    std::fprintf(stderr, "host: no font given; texts will not be drawn\n");
    return nullptr;
  }
  std::string error;
  auto atlas = LoadFontAtlas(path, &error);
  if (!atlas) {
    std::fprintf(stderr, "host: %s; texts will not be drawn\n", error.c_str());
    return nullptr;
  }
  return std::make_shared<const FontAtlas>(std::move(*atlas));
}

}  // namespace

Host::Host() = default;
Host::~Host() = default;

Renderer& Host::GetRenderer() {
  return *renderer_;
}

void Host::Run(FrameBody body) {
  body_ = std::move(body);
  RunLoop();
}

bool Host::RunOneFrame(double nowSeconds) {
  PollEvents();
  pointer_.position = pointerPosition_;
  pointer_.pressed = pointerDown_;
  pointer_.pressedThisFrame = pendingPress_;
  pointer_.releasedThisFrame = pendingRelease_;
  pendingPress_ = pendingRelease_ = false;
  frameEvents_.swap(pendingEvents_);
  pendingEvents_.clear();
  previousFrameSeconds_ = lastFrameSeconds_ >= 0.0 ? lastFrameSeconds_ : nowSeconds;
  frameSeconds_ = nowSeconds;

  float dt = kFirstFrameTime;
  if (fixedFrameTime_ > 0.0f) {
    dt = fixedFrameTime_;
  } else if (lastFrameSeconds_ >= 0.0) {
    dt = static_cast<float>(std::max(0.0, nowSeconds - lastFrameSeconds_));
  }
  lastFrameSeconds_ = nowSeconds;

  const bool keepGoing = body_ && body_(dt);
  Present();
  return keepGoing;
}

void Host::OnPointerMoved(Vec2 pointPosition, double seconds) {
  if (pointPosition == pointerPosition_) return;
  pointerPosition_ = pointPosition;
  // Nobody takes them while the loop does not run; a few seconds of moves is plenty.
  constexpr size_t kMaxPending = 1024;
  if (pendingEvents_.size() >= kMaxPending) pendingEvents_.erase(pendingEvents_.begin());
  pendingEvents_.push_back({PointerEvent::Kind::Move, pointPosition, seconds});
}

void Host::OnPointerButton(bool down, double seconds) {
  if (down == pointerDown_) return;
  pointerDown_ = down;
  (down ? pendingPress_ : pendingRelease_) = true;
  pendingEvents_.push_back(
      {down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, pointerPosition_, seconds});
}

void Host::SetFramebufferSize(int widthPx, int heightPx, float pixelRatio) {
  widthPx_ = std::max(widthPx, 1);
  heightPx_ = std::max(heightPx, 1);
  pixelRatio_ = pixelRatio > 0.0f ? pixelRatio : 1.0f;
}

bool Host::CreateRenderer(const HostOptions& options, std::string* error) {
  GlRendererOptions rendererOptions;
  rendererOptions.font = LoadFont(options.fontPath);
  renderer_ = GlRenderer::Create(rendererOptions, error);
  fixedFrameTime_ = options.fixedFrameTime;
  return renderer_ != nullptr;
}

void Host::DestroyRenderer() {
  renderer_.reset();
}

RgbaImage Host::ReadFramebuffer() {
  return renderer_->ReadPixels(widthPx_, heightPx_);
}

bool Host::Screenshot(const std::string& path, std::string* error) {
  const std::vector<std::uint8_t> png = EncodePng(ReadFramebuffer());
  if (png.empty()) {
    if (error) *error = path + ": nothing to write (empty framebuffer)";
    return false;
  }
  return WriteFileBytes(path, png, error);
}

}  // namespace engine
