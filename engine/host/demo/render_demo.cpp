// A small scene for trying the renderer and the hosts by hand: a track, a swarm of 251
// capsules, obstacles, fog, a world-space label, a transparent gate, and UI over it.
//
//   render_demo [--font file.ttf] [--frames N] [--screenshot out.png] [--fixed-dt seconds]
//
// Press F3 for the debug overlay. Prints the renderer's statistics once a second and every
// press and release of the pointer.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/host/host.h"
#include "engine/render/camera_math.h"
#include "engine/render/render_frame.h"

namespace {

using namespace engine;

constexpr int kSwarmMembers = 251;

// What outlives a single frame. time is the sum of the steps and drives all motion, so a fixed
// step gives the same poses at the same frame number; stopAfter 0 means no frame limit.
struct Demo {
  std::unique_ptr<Host> host;
  RenderFrame frame;
  float time = 0.0f;
  int frameNumber = 0;
  int stopAfter = 0;
  std::string screenshot;
  float lastReport = 0.0f;
  std::shared_ptr<RgbaImage> sprite;
};

// Each glm call multiplies on the right, so a point is scaled first, then turned about y, then
// moved; the position itself is neither scaled nor turned.
Mat4 Place(Vec3 position, Vec3 scale, float yawDegrees = 0.0f) {
  Mat4 m = glm::translate(Mat4(1.0f), position);
  m = glm::rotate(m, glm::radians(yawDegrees), Vec3(0, 1, 0));
  return glm::scale(m, scale);
}

// The pattern is a checkerboard of 4-pixel squares: pixel (5, 2) gives 1 + 0, which is odd, so red
// and green are 120 while blue stays 255.
std::shared_ptr<RgbaImage> MakeStripes() {
  auto image = std::make_shared<RgbaImage>();
  image->width = image->height = 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool light = ((x / 4 + y / 4) % 2) == 0;
      const std::uint8_t v = light ? 255 : 120;
      image->rgba.insert(image->rgba.end(), {v, v, 255, 255});
    }
  }
  return image;
}

// Describes the whole scene again from demo.time, the screen size and the overlay switch. Clear
// comes first because everything below appends, and the lists would otherwise grow from frame to
// frame.
void BuildFrame(Demo& demo) {
  RenderFrame& f = demo.frame;
  f.Clear();
  const Vec2 screen = demo.host->ScreenSize();
  const float z = demo.time * 6.0f;  // the swarm runs along +z

  CameraView camera;
  // The camera shares the swarm's z, 9 behind and 7 above, so the swarm keeps its place on the
  // screen while the track moves past.
  camera.view = ViewFromPose(Vec3(0, 7, z - 9), QuatFromEuler(Vec3(30, 0, 0)));
  camera.fovYDegrees = 60.0f;
  camera.clear = {0.55f, 0.8f, 0.95f, 1.0f};
  f.cameras.push_back(camera);

  f.fog.enabled = true;
  f.fog.mode = FogMode::Linear;
  f.fog.start = 20.0f;
  f.fog.end = 70.0f;
  // With the fog in the background colour, the track fades out by 70 and its far end, at least 100
  // ahead of the swarm, does not show as an edge.
  f.fog.color = camera.clear;

  const RenderMaterial track{{0.93f, 0.9f, 0.82f, 1.0f}};
  const RenderMaterial member{{0.2f, 0.55f, 1.0f, 1.0f}};
  const RenderMaterial obstacle{{0.95f, 0.35f, 0.3f, 1.0f}};
  const RenderMaterial gate{{0.3f, 1.0f, 0.5f, 0.45f}, true};
  for (int i = -1; i < 12; ++i) {
    // Snapping to steps of 10 keeps the track pieces still in the world while the row follows the
    // swarm: at z = 37 the base is 30 and the pieces run from 20 to 140.
    const float segment = std::floor(z / 10.0f) * 10.0f + static_cast<float>(i) * 10.0f;
    f.meshes.push_back({PrimitiveMesh::Plane, track, Place({0, 0, segment}, {0.8f, 1, 1})});
    f.meshes.push_back(
        {PrimitiveMesh::Box, obstacle,
         Place({(i % 2 ? -2.5f : 2.5f), 0.75f, segment + 5}, {1.5f, 1.5f, 1.5f}, 20.0f * i)});
  }
  for (int i = 0; i < kSwarmMembers; ++i) {
    const float angle = static_cast<float>(i) * 2.39996f;  // golden angle: an even disc
    // The square root keeps the number of members per area even. The last one, i = 250, lies about
    // 2.69 from the centre, inside the debug circle of radius 3.
    const float radius = 0.17f * std::sqrt(static_cast<float>(i));
    // Adding i to the phase makes the members bob out of step, at heights between 0.30 and 0.40.
    const Vec3 p{radius * std::cos(angle), 0.35f + 0.05f * std::sin(demo.time * 8 + i),
                 z + radius * std::sin(angle)};
    f.meshes.push_back({PrimitiveMesh::Capsule, member, Place(p, {0.25f, 0.18f, 0.25f})});
  }
  // The gate jumps 30 ahead whenever z reaches a multiple of 30: at z = 29 it stands at 25,
  // already passed, and at z = 30 it stands at 55.
  const float gateZ = std::floor(z / 30.0f) * 30.0f + 25.0f;
  f.meshes.push_back({PrimitiveMesh::Box, gate, Place({0, 1.5f, gateZ}, {3.6f, 3, 0.2f})});
  f.meshes.push_back({PrimitiveMesh::Octahedron, RenderMaterial{{1, 0.85f, 0.2f, 1}, false, true},
                      Place({0, 1.2f, gateZ - 8}, Vec3(0.8f), demo.time * 90.0f)});

  TextDraw3D label;
  label.utf8 = "+25";
  label.model = Place({0, 3.6f, gateZ - 0.2f}, Vec3(1.0f));
  label.size = 1.2f;
  label.color = {1, 1, 1, 1};
  f.texts.push_back(label);
  TextDraw3D count = label;
  count.utf8 = std::to_string(kSwarmMembers);
  count.model = Place({0, 2.2f, z}, Vec3(1.0f));
  count.size = 0.8f;
  count.billboard = true;
  f.texts.push_back(count);

  const float w = screen.x;
  const float h = screen.y;
  UiQuad bar;
  bar.rect = {w * 0.1f, h * 0.9f, w * 0.8f, h * 0.025f};
  bar.color = {0, 0, 0, 0.35f};
  // push_back stores a copy, so the same quad can be recoloured and pushed again as the filled
  // part over this backing.
  f.ui.push_back(bar);
  bar.color = {1.0f, 0.8f, 0.2f, 1.0f};
  // Fills up in 5 seconds and starts over: at time 7 the value is 1.4 modulo 1, or 0.4.
  bar.fill = std::fmod(demo.time * 0.2f, 1.0f);
  bar.sortingOrder = 1;
  f.ui.push_back(bar);
  UiQuad icon;
  // Both sides are taken from the height, so the icon stays square for any window shape.
  icon.rect = {w * 0.1f, h * 0.8f, h * 0.06f, h * 0.06f};
  icon.sprite = demo.sprite;
  f.ui.push_back(icon);
  UiText title;
  title.utf8 = "Level 3";
  title.rect = {0, h * 0.93f, w, h * 0.06f};
  title.fontSizePx = h * 0.045f;
  title.color = {0.1f, 0.15f, 0.3f, 1};
  title.sortingOrder = 2;
  f.ui.push_back(title);

  f.debugOverlay = demo.host->DebugOverlay();
  if (f.debugOverlay) {
    for (int i = 0; i < 24; ++i) {  // a wire circle round the swarm
      const float a0 = static_cast<float>(i) / 24.0f * 6.2831853f;
      const float a1 = static_cast<float>(i + 1) / 24.0f * 6.2831853f;
      const float r = 3.0f;
      f.debugLines.push_back({{r * std::cos(a0), 0.1f, z + r * std::sin(a0)},
                              {r * std::cos(a1), 0.1f, z + r * std::sin(a1)},
                              {1, 0, 1, 1}});
    }
  }
}

// Advances time before building, so the first frame already shows one step of motion. The host
// presents after this returns, which leaves the drawn frame readable for the screenshot below.
bool Step(Demo& demo, float dt) {
  demo.time += dt;
  demo.frame.frameTimeMs = dt * 1000.0f;
  BuildFrame(demo);
  const Vec2 size = demo.host->ScreenSize();
  Renderer& renderer = demo.host->GetRenderer();
  renderer.Draw(demo.frame, static_cast<int>(size.x), static_cast<int>(size.y));
  ++demo.frameNumber;
  const PointerState& pointer = demo.host->Pointer();
  if (pointer.pressedThisFrame) {
    std::printf("pointer pressed at (%.0f, %.0f)\n", pointer.position.x, pointer.position.y);
  }
  if (pointer.releasedThisFrame) {
    std::printf("pointer released at (%.0f, %.0f)\n", pointer.position.x, pointer.position.y);
  }
  // The interval is measured in scene time, so with a fixed step it follows the frames drawn and
  // not the wall clock. Frame 1 reports at once.
  if (demo.time - demo.lastReport >= 1.0f || demo.frameNumber == 1) {
    const RenderStats& s = renderer.LastFrameStats();
    std::printf(
        "frame %d: %d draw calls, %d mesh batches, %d instances, screen %.0fx%.0f, pointer %s "
        "(%.0f, %.0f)\n",
        demo.frameNumber, s.drawCalls, s.meshBatches, s.meshInstances, size.x, size.y,
        demo.host->PointerPressed() ? "down" : "up", demo.host->PointerPosition().x,
        demo.host->PointerPosition().y);
    std::fflush(stdout);
    demo.lastReport = demo.time;
  }
  // The current frame is already drawn and counted, so --frames 1 draws exactly one. A screenshot
  // is taken only here, so --screenshot needs a positive --frames to have an effect.
  if (demo.stopAfter > 0 && demo.frameNumber >= demo.stopAfter) {
    if (!demo.screenshot.empty()) {
      std::string error;
      if (demo.host->Screenshot(demo.screenshot, &error)) {
        std::printf("wrote %s\n", demo.screenshot.c_str());
      } else {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
      }
    }
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  options.title = "Morrowseed render demo";
  options.fontPath = MS_DEMO_FONT_PATH;
  // Kept on the heap: on the web, Run never returns and main's stack is gone.
  auto* demo = new Demo();
  // Options are read as pairs of flag and value; the i + 1 bound keeps argv[i + 1] in range and
  // leaves a last flag without a value unread.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--font") {
      options.fontPath = argv[i + 1];
    } else if (flag == "--frames") {
      // Text that is not a number gives 0, which means no frame limit.
      demo->stopAfter = std::atoi(argv[i + 1]);
    } else if (flag == "--screenshot") {
      demo->screenshot = argv[i + 1];
    } else if (flag == "--fixed-dt") {
      options.fixedFrameTime = static_cast<float>(std::atof(argv[i + 1]));
    } else {
      std::fprintf(stderr, "render_demo: unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  HostCreateResult created = Host::Create(options);
  if (!created.host) {
    std::fprintf(stderr, "render_demo: %s\n", created.message.c_str());
    return 1;
  }
  // Step reaches the host through demo, so it has to be stored before Run starts.
  demo->host = std::move(created.host);
  demo->sprite = MakeStripes();
  demo->host->Run([demo](float dt) { return Step(*demo, dt); });
  delete demo;
  return 0;
}
