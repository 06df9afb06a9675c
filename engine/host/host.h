#pragma once
// The window (desktop) or canvas (web) the game runs in: its GL context and renderer, the
// primary pointer, and the frame loop. One frame body, written once, runs in both loops.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vec.h"
#include "engine/platform/pointer_event.h"
#include "engine/render/renderer.h"
#include "engine/render/rgba_image.h"

namespace engine {

class GlRenderer;

struct HostOptions {
  std::string title = "Morrowseed";
  // Desktop window size in screen coordinates (portrait); the framebuffer is larger on high-DPI
  // screens. The web canvas fills the page instead.
  int windowWidth = 405;
  int windowHeight = 720;
  // The font of every text: a TrueType file (baked at start-up) or a baked atlas written by
  // ms_font_bake. Empty or unreadable: one log line, and texts are not drawn.
  std::string fontPath;
  int msaaSamples = 4;  // 0: no multisampling
  bool vsync = true;
  // > 0: every frame reports this time step (deterministic runs, screenshots in tests);
  // 0: the measured time since the previous frame.
  float fixedFrameTime = 0.0f;
  std::string canvasSelector = "#canvas";  // web only
};

// The mouse on desktop, the first finger on the web (or the mouse there).
struct PointerState {
  // Screen points (window coordinates on the desktop, CSS pixels on the web), x right, y up,
  // origin bottom-left: a unit that the drawing resolution never changes. PixelRatio()
  // turns it into framebuffer pixels.
  Vec2 position{0.0f};
  bool pressed = false;            // held down as this frame began
  bool pressedThisFrame = false;   // went down since the previous frame (perhaps up again)
  bool releasedThisFrame = false;  // went up since the previous frame
};

enum class HostError {
  None,
  NoDisplay,          // no window system to open a window on (e.g. DISPLAY unset)
  NoGraphicsContext,  // a window, but no OpenGL ES 3 / WebGL2 context
  RendererFailed,     // the context works but the renderer's shaders do not build
};

class Host;

struct HostCreateResult {
  std::unique_ptr<Host> host;  // null on failure
  HostError error = HostError::None;
  std::string message;  // one line: what failed and why
};

class Host {
 public:
  // Called once per frame with the time step in seconds; return false to stop the loop.
  using FrameBody = std::function<bool(float dtSeconds)>;

  // The host of this build: a GLFW window with an OpenGL ES 3 context on desktop, the page's
  // canvas with WebGL2 on the web.
  static HostCreateResult Create(const HostOptions& options);

  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host();

  Renderer& GetRenderer();
  const PointerState& Pointer() const { return pointer_; }
  // Every press, release and move reported since the previous frame began, oldest first,
  // so that the frame body can hand each to the game at its own time (a press and a
  // release within one frame are both seen). Refilled by each frame.
  const std::vector<PointerEvent>& PointerEvents() const { return frame_events_; }
  // The host clock at the start of the previous frame and of this one: this frame's
  // events fall between the two.
  double PreviousFrameSeconds() const { return previous_frame_seconds_; }
  bool PointerPressed() const { return pointer_.pressed; }
  Vec2 ScreenSize() const {
    return Vec2(static_cast<float>(width_px_), static_cast<float>(height_px_));
  }
  // Framebuffer pixels per window coordinate (desktop) or per CSS pixel (web).
  float PixelRatio() const { return pixel_ratio_; }
  // Toggled by F3 (desktop keyboard, or a keyboard on the web).
  bool DebugOverlay() const { return debug_overlay_; }

  // Runs frames until the body returns false or the window closes.
  // Desktop: then returns. Web: never returns (the browser drives later frames), so everything
  // the body uses must live outside main's stack.
  void Run(FrameBody body);

  // The frame drawn so far, first row at the top. Call from the frame body after drawing:
  // once the host has presented the frame, the back buffer's content is undefined.
  RgbaImage ReadFramebuffer();
  // ReadFramebuffer written as a PNG file.
  bool Screenshot(const std::string& path, std::string* error = nullptr);

  // Reads the font at `path` again (the web page replaces the splash's atlas with the whole
  // one while the game runs): every text is drawn with it from the next frame on.
  void ReloadFont(const std::string& path);

 protected:
  Host();  // out of line: the members need GlRenderer complete

  // The one frame step both loops call: events, the body, presenting. False: stop.
  bool RunOneFrame(double nowSeconds);

  // Backends report input through these, with the host clock at the event, positions in
  // screen points; presses and releases between two frames are kept.
  void OnPointerMoved(Vec2 pointPosition, double seconds);
  void OnPointerButton(bool down, double seconds);
  void ToggleDebugOverlay() { debug_overlay_ = !debug_overlay_; }
  void SetFramebufferSize(int widthPx, int heightPx, float pixelRatio);
  // Creates the renderer with the options' font; false with *error on failure.
  bool CreateRenderer(const HostOptions& options, std::string* error);
  void DestroyRenderer();

  virtual void PollEvents() = 0;
  virtual void Present() = 0;
  // Calls RunOneFrame until it returns false (desktop), or hands it to the browser (web).
  virtual void RunLoop() = 0;

  FrameBody body_;
  float fixed_frame_time_ = 0.0f;

 private:
  std::unique_ptr<GlRenderer> renderer_;
  PointerState pointer_;
  std::vector<PointerEvent> pending_events_;  // since the current frame began
  std::vector<PointerEvent> frame_events_;    // handed to this frame's body
  double previous_frame_seconds_ = 0.0;
  double frame_seconds_ = 0.0;
  Vec2 pointer_position_{0.0f};
  bool pointer_down_ = false;
  bool pending_press_ = false;
  bool pending_release_ = false;
  int width_px_ = 1;
  int height_px_ = 1;
  float pixel_ratio_ = 1.0f;
  bool debug_overlay_ = false;
  double last_frame_seconds_ = -1.0;
};

}  // namespace engine
