/*
 * Turns the input and clock readings reported by a backend into one consistent snapshot per frame,
 * then runs the frame body and presents. Pointer reports collect in pending state until
 * RunOneFrame hands them over, so the body sees a fixed set of events. The renderer is created
 * once the backend has a current GL context, and drawing, pixel reads and font changes all go
 * through it.
 */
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
  // Must come first: desktop input callbacks fire inside it, and their events belong to this
  // frame.
  PollEvents();
  pointer_.position = pointer_position_;
  pointer_.pressed = pointer_down_;
  pointer_.pressedThisFrame = pending_press_;
  pointer_.releasedThisFrame = pending_release_;
  pending_press_ = pending_release_ = false;
  // The swap lets both vectors keep their storage; what is cleared is the previous frame's events.
  frame_events_.swap(pending_events_);
  pending_events_.clear();
  // Read before last_frame_seconds_ is overwritten below. Frames at 2.000 and 2.016 give 2.000
  // here and a dt of 0.016; the very first frame gives its own time and a dt of 1/60.
  previous_frame_seconds_ = last_frame_seconds_ >= 0.0 ? last_frame_seconds_ : nowSeconds;
  frame_seconds_ = nowSeconds;

  float dt = kFirstFrameTime;
  if (fixed_frame_time_ > 0.0f) {
    dt = fixed_frame_time_;
  } else if (last_frame_seconds_ >= 0.0) {
    dt = static_cast<float>(std::max(0.0, nowSeconds - last_frame_seconds_));
  }
  last_frame_seconds_ = nowSeconds;

  // An empty body stops the loop, and the last frame is still presented.
  const bool keepGoing = body_ && body_(dt);
  Present();
  return keepGoing;
}

void Host::OnPointerMoved(Vec2 pointPosition, double seconds) {
  if (pointPosition == pointer_position_) return;
  pointer_position_ = pointPosition;
  // Nobody takes them while the loop does not run; a few seconds of moves is plenty.
  constexpr size_t kMaxPending = 1024;
  if (pending_events_.size() >= kMaxPending) pending_events_.erase(pending_events_.begin());
  pending_events_.push_back({PointerEvent::Kind::Move, pointPosition, seconds});
}

void Host::OnPointerButton(bool down, double seconds) {
  // Repeats are dropped, such as a mouse release over the page that had no press on the canvas.
  if (down == pointer_down_) return;
  pointer_down_ = down;
  (down ? pending_press_ : pending_release_) = true;
  // Uses the last reported position, so backends report a move before the button.
  pending_events_.push_back(
      {down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, pointer_position_, seconds});
}

void Host::SetFramebufferSize(int widthPx, int heightPx, float pixelRatio) {
  // A minimised window can report 0 x 0; sizes stay at least 1.
  width_px_ = std::max(widthPx, 1);
  height_px_ = std::max(heightPx, 1);
  pixel_ratio_ = pixelRatio > 0.0f ? pixelRatio : 1.0f;
}

bool Host::CreateRenderer(const HostOptions& options, std::string* error) {
  GlRendererOptions rendererOptions;
  rendererOptions.font = LoadFont(options.fontPath);
  renderer_ = GlRenderer::Create(rendererOptions, error);
  fixed_frame_time_ = options.fixedFrameTime;
  return renderer_ != nullptr;
}

void Host::ReloadFont(const std::string& path) {
  if (renderer_) renderer_->SetFont(LoadFont(path));
}

// Backends call this in their own destructors, while the context still exists; ~Host would run too
// late.
void Host::DestroyRenderer() {
  renderer_.reset();
}

RgbaImage Host::ReadFramebuffer() {
  return renderer_->ReadPixels(width_px_, height_px_);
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
