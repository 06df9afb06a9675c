// The web backend: the page's canvas with a WebGL2 context, sized to its CSS box times the
// device pixel ratio; touch (first finger) and mouse as the pointer; the browser's animation
// frames as the loop.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/host/host.h"

namespace engine {
namespace {

class WebHost final : public Host {
 public:
  ~WebHost() override {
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

  // Positions come in CSS pixels from the canvas's top-left corner.
  Vec2 ToFramebuffer(double cssX, double cssY) const {
    return Vec2(static_cast<float>(cssX * ratio_),
                static_cast<float>(static_cast<double>(canvasHeight_) - cssY * ratio_));
  }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    auto* host = static_cast<WebHost*>(user);
    for (int i = 0; i < event->numTouches; ++i) {
      const EmscriptenTouchPoint& touch = event->touches[i];
      if (!touch.isChanged) continue;
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART && host->finger_ < 0) {
        host->finger_ = touch.identifier;
        host->OnPointerMoved(host->ToFramebuffer(touch.targetX, touch.targetY), Now());
        host->OnPointerButton(true, Now());
      } else if (touch.identifier == host->finger_) {
        host->OnPointerMoved(host->ToFramebuffer(touch.targetX, touch.targetY), Now());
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
    host->OnPointerMoved(host->ToFramebuffer(event->targetX, event->targetY), Now());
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
    ratio_ = emscripten_get_device_pixel_ratio();
    if (!(ratio_ > 0.0)) ratio_ = 1.0;
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio_)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio_)));
    if (width != canvasWidth_ || height != canvasHeight_) {
      emscripten_set_canvas_element_size(canvas_.c_str(), width, height);
      canvasWidth_ = width;
      canvasHeight_ = height;
    }
    SetFramebufferSize(width, height, static_cast<float>(ratio_));
  }

  void PollEvents() override { UpdateSize(); }  // input arrives through the callbacks
  void Present() override {}                    // the browser presents when the frame returns

  static void Frame(void* user) {
    auto* host = static_cast<WebHost*>(user);
    if (!host->RunOneFrame(Now())) emscripten_cancel_main_loop();
  }

  void RunLoop() override {
    // fps 0: the browser's animation frames; simulate_infinite_loop: Run does not return.
    emscripten_set_main_loop_arg(&WebHost::Frame, this, 0, EM_TRUE);
  }

  std::string canvas_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  double ratio_ = 1.0;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  long finger_ = -1;
};

}  // namespace

HostCreateResult Host::Create(const HostOptions& options) {
  auto* host = new WebHost();
  std::unique_ptr<Host> owned(host);
  return host->Open(options, owned);
}

}  // namespace engine
