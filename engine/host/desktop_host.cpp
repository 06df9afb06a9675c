// The desktop backend: a GLFW window with an OpenGL ES 3.0 context (EGL first, then the window
// system's native API), the mouse as the pointer.

#include <GLFW/glfw3.h>

#include <cmath>
#include <string>

#include "engine/host/host.h"

namespace engine {
namespace {

std::string& LastGlfwError() {
  static std::string error;
  return error;
}

void RecordGlfwError(int /*code*/, const char* description) {
  LastGlfwError() = description != nullptr ? description : "unknown GLFW error";
}

class DesktopHost final : public Host {
 public:
  ~DesktopHost() override {
    if (window_ != nullptr) {
      glfwMakeContextCurrent(window_);
      DestroyRenderer();  // its GL objects need the context
      glfwDestroyWindow(window_);
    }
    glfwTerminate();
  }

  HostCreateResult Open(const HostOptions& options, std::unique_ptr<Host>& self) {
    glfwSetErrorCallback(RecordGlfwError);
    if (glfwInit() != GLFW_TRUE) {
      return Fail(self, HostError::NoDisplay, "no display (" + LastGlfwError() + ")");
    }
    // Multisampling and the context API are tried from most to least wanted.
    const int contextApis[] = {GLFW_EGL_CONTEXT_API, GLFW_NATIVE_CONTEXT_API};
    const int samples[] = {options.msaaSamples, 0};
    for (int api : contextApis) {
      for (int sampleCount : samples) {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, api);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_SAMPLES, sampleCount > 0 ? sampleCount : 0);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        window_ = glfwCreateWindow(options.windowWidth, options.windowHeight, options.title.c_str(),
                                   nullptr, nullptr);
        if (window_ != nullptr) break;
      }
      if (window_ != nullptr) break;
    }
    if (window_ == nullptr) {
      return Fail(self, HostError::NoGraphicsContext,
                  "no OpenGL ES 3.0 context (" + LastGlfwError() + ")");
    }
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(options.vsync ? 1 : 0);
    glfwSetWindowUserPointer(window_, this);
    // Each change is stamped with the clock the loop uses, so a press and a release
    // between two frames reach the game in order, at their own times.
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int) {
      if (button != GLFW_MOUSE_BUTTON_LEFT) return;
      auto* host = static_cast<DesktopHost*>(glfwGetWindowUserPointer(w));
      host->ReportCursor();
      host->OnPointerButton(action == GLFW_PRESS, glfwGetTime());
    });
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double, double) {
      static_cast<DesktopHost*>(glfwGetWindowUserPointer(w))->ReportCursor();
    });
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int, int action, int) {
      if (key == GLFW_KEY_F3 && action == GLFW_PRESS) {
        static_cast<DesktopHost*>(glfwGetWindowUserPointer(w))->ToggleDebugOverlay();
      }
    });
    UpdateSize();
    std::string error;
    if (!CreateRenderer(options, &error)) return Fail(self, HostError::RendererFailed, error);
    return {std::move(self), HostError::None, {}};
  }

 private:
  static HostCreateResult Fail(std::unique_ptr<Host>& self, HostError error, std::string message) {
    self.reset();
    return {nullptr, error, std::move(message)};
  }

  void UpdateSize() {
    int fbWidth = 1, fbHeight = 1, winWidth = 1, winHeight = 1;
    glfwGetFramebufferSize(window_, &fbWidth, &fbHeight);
    glfwGetWindowSize(window_, &winWidth, &winHeight);
    ratio_x_ = winWidth > 0 ? static_cast<float>(fbWidth) / static_cast<float>(winWidth) : 1.0f;
    SetFramebufferSize(fbWidth, fbHeight, ratio_x_);
    win_height_ = winHeight;
    ReportCursor();
  }

  void ReportCursor() {
    // GLFW gives window coordinates from the top-left; the pointer is in the same
    // coordinates from the bottom-left.
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window_, &x, &y);
    OnPointerMoved(
        Vec2(static_cast<float>(x), static_cast<float>(win_height_) - static_cast<float>(y)),
        glfwGetTime());
  }

  void PollEvents() override {
    glfwPollEvents();
    UpdateSize();
  }

  void Present() override { glfwSwapBuffers(window_); }

  void RunLoop() override {
    while (glfwWindowShouldClose(window_) == GLFW_FALSE && RunOneFrame(glfwGetTime())) {
    }
  }

  GLFWwindow* window_ = nullptr;
  float ratio_x_ = 1.0f;
  int win_height_ = 1;
};

}  // namespace

HostCreateResult Host::Create(const HostOptions& options) {
  auto* host = new DesktopHost();
  std::unique_ptr<Host> owned(host);
  return host->Open(options, owned);
}

}  // namespace engine
