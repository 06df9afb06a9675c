// The web backend: the page's canvas with a WebGL2 context, sized to its CSS box times a
// drawing ratio (the device pixel ratio capped at 2 and lowered while frames come late, see
// DrawingScale); touch (first finger) and mouse as the pointer, in CSS pixels, which the
// drawing ratio never changes; the browser's animation frames as the loop. The time of each
// frame function is kept for scripts (morrowseed_frame_stats).

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/host/host.h"
#include "engine/render/drawing_scale.h"

namespace engine {
namespace {

// The last frames' durations of the frame function, in milliseconds.
class FrameTimes {
 public:
  static constexpr size_t kFrames = 600;
  void Add(double ms) {
    times_[next_] = ms;
    next_ = (next_ + 1) % kFrames;
    count_ = std::min(count_ + 1, kFrames);
  }
  void Clear() {
    next_ = 0;
    count_ = 0;
  }
  // {"count":N,"median":ms,"p95":ms} of the kept frames.
  std::string Json(double ratio, int width, int height) const {
    std::vector<double> sorted(times_.begin(), times_.begin() + static_cast<long>(count_));
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&sorted](double p) {
      return sorted.empty()
                 ? 0.0
                 : sorted[std::min(sorted.size() - 1,
                                   static_cast<size_t>(p * static_cast<double>(sorted.size())))];
    };
    return "{\"count\":" + std::to_string(count_) + ",\"median\":" + std::to_string(at(0.5)) +
           ",\"p95\":" + std::to_string(at(0.95)) + ",\"ratio\":" + std::to_string(ratio) +
           ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}";
  }

 private:
  std::array<double, kFrames> times_{};
  size_t next_ = 0;
  size_t count_ = 0;
};

class WebHost;
WebHost* g_host = nullptr;

class WebHost final : public Host {
 public:
  ~WebHost() override {
    if (g_host == this) g_host = nullptr;
    DestroyRenderer();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
  }

  HostCreateResult Open(const HostOptions& options, std::unique_ptr<Host>& self) {
    canvas_ = options.canvasSelector;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;  // the page never shows through the game
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = options.msaaSamples > 0 ? EM_TRUE : EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    UpdateSize();
    context_ = emscripten_webgl_create_context(canvas_.c_str(), &attributes);
    if (context_ <= 0) {
      self.reset();
      return {
          nullptr, HostError::NoGraphicsContext,
          "no WebGL2 context on " + canvas_ + " (the browser lacks WebGL2 or it is switched off)"};
    }
    emscripten_webgl_make_context_current(context_);
    RegisterInput();
    std::string error;
    if (!CreateRenderer(options, &error)) {
      self.reset();
      return {nullptr, HostError::RendererFailed, error};
    }
    return {std::move(self), HostError::None, {}};
  }

 private:
  void RegisterInput() {
    const char* canvas = canvas_.c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, &WebHost::OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, &WebHost::OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, &WebHost::OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, &WebHost::OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, &WebHost::OnMouse);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, &WebHost::OnMouse);
    // Released outside the canvas still ends the press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                    &WebHost::OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebHost::OnKey);
  }

  // The clock of the loop (RunOneFrame), in seconds: each input event is stamped with it.
  static double Now() { return emscripten_get_now() / 1000.0; }

  // Positions come in CSS pixels from the canvas's top-left corner; the pointer is in CSS
  // pixels from the bottom-left. No drawing ratio enters: it may change while a finger is down.
  Vec2 ToPoints(double cssX, double cssY) const {
    return Vec2(static_cast<float>(cssX), static_cast<float>(css_height_ - cssY));
  }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    auto* host = static_cast<WebHost*>(user);
    for (int i = 0; i < event->numTouches; ++i) {
      const EmscriptenTouchPoint& touch = event->touches[i];
      if (!touch.isChanged) continue;
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART && host->finger_ < 0) {
        host->finger_ = touch.identifier;
        host->OnPointerMoved(host->ToPoints(touch.targetX, touch.targetY), Now());
        host->OnPointerButton(true, Now());
      } else if (touch.identifier == host->finger_) {
        host->OnPointerMoved(host->ToPoints(touch.targetX, touch.targetY), Now());
        if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
          host->finger_ = -1;
          host->OnPointerButton(false, Now());
        }
      }
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user) {
    auto* host = static_cast<WebHost*>(user);
    if (host->finger_ >= 0) return EM_FALSE;  // a finger owns the pointer
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      if (event->button == 0) host->OnPointerButton(false, Now());
      return EM_FALSE;
    }
    host->OnPointerMoved(host->ToPoints(event->targetX, event->targetY), Now());
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && event->button == 0)
      host->OnPointerButton(true, Now());
    return EM_TRUE;
  }

  static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void* user) {
    if (std::strcmp(event->key, "F3") != 0 || event->repeat) return EM_FALSE;
    static_cast<WebHost*>(user)->ToggleDebugOverlay();
    return EM_TRUE;
  }

  void UpdateSize() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(canvas_.c_str(), &cssWidth, &cssHeight);
    scale_.SetDeviceRatio(static_cast<float>(emscripten_get_device_pixel_ratio()));
    ratio_ = pinned_ratio_ > 0.0 ? pinned_ratio_ : scale_.Ratio();
    css_height_ = cssHeight;
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio_)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio_)));
    if (width != canvas_width_ || height != canvas_height_) {
      emscripten_set_canvas_element_size(canvas_.c_str(), width, height);
      canvas_width_ = width;
      canvas_height_ = height;
    }
    SetFramebufferSize(width, height, static_cast<float>(ratio_));
  }

  void PollEvents() override { UpdateSize(); }  // input arrives through the callbacks
  void Present() override {}                    // the browser presents when the frame returns

  static void Frame(void* user) {
    auto* host = static_cast<WebHost*>(user);
    const double start = emscripten_get_now();
    if (host->last_frame_start_ > 0.0) {
      // The interval between frame starts: late frames, whether the time goes to our code or
      // to drawing, lower the drawing ratio (applied at the next frame's size check).
      host->scale_.AddFrame(static_cast<float>((start - host->last_frame_start_) / 1000.0));
    }
    host->last_frame_start_ = start;
    const bool go_on = host->RunOneFrame(Now());
    host->frame_times_.Add(emscripten_get_now() - start);
    if (!go_on) emscripten_cancel_main_loop();
  }

 public:
  std::string FrameStats() const {
    return frame_times_.Json(ratio_, canvas_width_, canvas_height_);
  }
  void ClearFrameStats() { frame_times_.Clear(); }
  // QA: draw at this ratio from the next frame on, whatever the frame times; 0 hands the
  // ratio back to the drawing scale.
  void PinDrawingRatio(double ratio) {
    pinned_ratio_ = std::isfinite(ratio) && ratio > 0.0 ? ratio : 0.0;
  }

 private:
  void RunLoop() override {
    // fps 0: the browser's animation frames; simulate_infinite_loop: Run does not return.
    emscripten_set_main_loop_arg(&WebHost::Frame, this, 0, EM_TRUE);
  }

  std::string canvas_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  DrawingScale scale_;
  FrameTimes frame_times_;
  double last_frame_start_ = 0.0;
  double ratio_ = 1.0;
  double pinned_ratio_ = 0.0;
  double css_height_ = 0.0;
  int canvas_width_ = 0;
  int canvas_height_ = 0;
  long finger_ = -1;
};

}  // namespace

HostCreateResult Host::Create(const HostOptions& options) {
  auto* host = new WebHost();
  std::unique_ptr<Host> owned(host);
  HostCreateResult result = host->Open(options, owned);
  if (result.host) g_host = host;
  return result;
}

}  // namespace engine

// For scripts: the frame function's time over the last 600 frames and the drawing size.
extern "C" EMSCRIPTEN_KEEPALIVE const char* morrowseed_frame_stats() {
  static std::string text;
  text = engine::g_host != nullptr ? engine::g_host->FrameStats() : "null";
  return text.c_str();
}

// For scripts: pin the drawing ratio (framebuffer pixels per CSS pixel) from the next frame
// on, as a slow phone's drawing scale would change it; 0 unpins it.
extern "C" EMSCRIPTEN_KEEPALIVE void morrowseed_pin_drawing_ratio(double ratio) {
  if (engine::g_host != nullptr) engine::g_host->PinDrawingRatio(ratio);
}

// For scripts: forget the kept frame times, so that the next figures cover only the frames
// from now on (a stretch of play that is shorter than the 600 frames kept).
extern "C" EMSCRIPTEN_KEEPALIVE void morrowseed_clear_frame_stats() {
  if (engine::g_host != nullptr) engine::g_host->ClearFrameStats();
}
