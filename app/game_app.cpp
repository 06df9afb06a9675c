#include "app/game_app.h"

#include "app/trace_probe.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device.h"
#include "engine/platform/file_preference_store.h"
#include "engine/platform/log.h"
#include "engine/platform/platform_backend.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/runtime/frame_font.h"
#include "engine/runtime/runtime.h"
#include "engine/services/service_clients.h"
#include "engine/ui/pointer_input.h"

GameApp::GameApp(AppOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() = default;

bool GameApp::Boot(const std::filesystem::path& resources, std::string& error) {
  RegisterAllComponents();
  world_ = std::make_unique<engine::World>();
  engine::World& world = *world_;
  // The simulation runs whole steps of the world's own length whatever --dt (the display
  // frame time) is, so that a seed and an input file give the same game at every rate.

  engine::Runtime& runtime = engine::Runtime::Of(world);
  runtime.SetSeed(options_.seed);
  runtime.SetAudio(std::move(audio_));  // none: the silent device stays
  // The saved progress: the platform's own store (a file in the user's data folder on the
  // desktop, the browser's local storage on the web), or a file in --data-dir.
  const std::filesystem::path data_dir =
      options_.data_dir.empty() ? engine::DefaultDataDir() : options_.data_dir;
  runtime.SetPreferences(options_.data_dir.empty()
                             ? engine::PlatformPreferenceStore()
                             : std::make_unique<engine::FilePreferenceStore>(data_dir));
  engine::Device& device = runtime.GetDevice();
  if (!options_.headless) engine::UsePlatformServices(device);  // network probe, vibration
  if (options_.offline) {
    device.SetNetworkOverride(false);
  } else if (options_.headless) {
    device.SetNetworkOverride(true);
  } else {
    device.SetNetworkOverride(std::nullopt);
  }
  engine::ServiceClients::Of(world).SetDataDir(data_dir);

  engine::Resources::Of(world).SetRoot(resources);
  // On the web the music comes after the first frame: silent until then, never a fault.
  engine::Resources::Of(world).SetArrivingCheck(engine::PlatformFilesArriving);
  // The texts' font, to keep labels apart when frames are built; without it they still draw.
  std::string font_error;
  if (!engine::FrameFont::Of(world).Load((resources / "fonts" / "ui.msfont").string(),
                                         font_error)) {
    engine::Log("morrowseed: " + font_error + "; labels are not kept apart");
  }
  engine::PointerInput::Of(world).SetScreenSize(
      engine::Vec2(static_cast<float>(options_.width), static_cast<float>(options_.height)));

  if (!options_.input.empty() && !replay_.Load(options_.input)) {
    error = "cannot read the input file " + options_.input.string();
    return false;
  }
  if (!options_.trace.empty() && !trace_.Open(options_.trace)) {
    error = "cannot write the trace file " + options_.trace.string();
    return false;
  }
  TraceProbe::Install(world);
  if (engine::InstantiatePath(world, kFirstScene) == nullptr) {
    error = "the first scene \"" + std::string(kFirstScene) + "\" does not load from " +
            resources.string();
    return false;
  }
  return true;
}

void GameApp::Frame(float dt) {
  engine::World& world = *world_;
  replay_.QueueInto(world);
  world.Tick(dt);
  engine::Runtime::Of(world).Audio().Update(dt);  // reclaims finished one-shots
  ++frames_run_;
  if (trace_.IsOpen()) trace_.Write(TraceRecord(world, frames_run_, world.Time()));
}

void GameApp::SetFrameHook(std::function<void(engine::World&)> hook) {
  if (world_) world_->SetStepInputSource(std::move(hook));
}

bool GameApp::Done() const {
  return options_.frames && frames_run_ >= static_cast<uint64_t>(*options_.frames);
}
