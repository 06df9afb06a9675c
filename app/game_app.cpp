#include "app/game_app.h"

#include <cstdio>
#include "app/platform_page.h"
#include "app/trace_probe.h"
#include "engine/components/text_label.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device.h"
#include "engine/platform/file_preference_store.h"
#include "engine/platform/log.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/platform/platform_backend.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/runtime/frame_font.h"
#include "engine/runtime/runtime.h"
#include "engine/services/service_clients.h"
#include "engine/ui/pointer_input.h"
#include "game/game.h"
#include "game/share_entry.h"
#include "game/user.h"
#include "runs/content_version.h"
#include "runs/ghost_keeper.h"
#include "runs/run_code.h"
#include "runs/run_recorder.h"
#include "services/project.h"
#include "ui/ui_root.h"

GameApp::GameApp(AppOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() = default;

namespace {

// The shared run of --replay, refused with the player's message when it cannot be played.
std::optional<runs::SharedRun> ReadReplay(const std::string& code,
                                          const std::filesystem::path& resources,
                                          std::string& error) {
  runs::SharedRun run;
  const runs::RunCodeStatus status = runs::DecodeRunCode(code, run);
  if (status != runs::RunCodeStatus::kOk) {
    error = std::string(runs::RunCodeMessage(status));
    return std::nullopt;
  }
  if (run.content_version != ContentVersion(resources)) {
    error = std::string(runs::kOtherVersionMessage);
    return std::nullopt;
  }
  return run;
}

}  // namespace

bool GameApp::Boot(const std::filesystem::path& resources, std::string& error) {
  std::optional<runs::SharedRun> replay;
  if (Replaying()) {
    replay = ReadReplay(options_.replay, resources, error);
    if (!replay) return false;
    options_.seed = replay->seed;
    // The desktop window opens at the recorded size; on any other screen the replay still
    // gives the game its input as measured on the recorded one.
    if (replay->width >= 16 && replay->height >= 16) {
      options_.width = static_cast<int>(std::min<uint32_t>(replay->width, 16384));
      options_.height = static_cast<int>(std::min<uint32_t>(replay->height, 16384));
    }
  }
  if (!options_.share_out.empty()) {
    std::FILE* out = std::fopen(options_.share_out.c_str(), "w");
    if (out == nullptr) {
      error = "cannot write the share file " + options_.share_out.string();
      return false;
    }
    std::fclose(out);
  }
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
  // On the web the font's glyphs but the splash's come while the splash shows.
  engine::Resources::Of(world).SetFontArrivingCheck(engine::PlatformFontArriving);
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
  RunRecorder& recorder = RunRecorder::Install(world);
  // A replay neither draws nor keeps ghosts: the viewer's stay as they are.
  if (!Replaying()) GhostKeeper::Install(world);
  if (!options_.share_out.empty()) {
    const std::filesystem::path file = options_.share_out;
    recorder.SetOnWon([file](const runs::SharedRun& run) {
      const std::string line = runs::EncodeRunCode(run) + "\n";
      std::FILE* out = std::fopen(file.c_str(), "a");
      const bool written = out != nullptr &&
                           std::fwrite(line.data(), 1, line.size(), out) == line.size() &&
                           std::fflush(out) == 0;
      if (out != nullptr) std::fclose(out);
      if (!written) engine::Log("share: cannot write to " + file.string());
    });
  }
  if (engine::InstantiatePath(world, kFirstScene) == nullptr) {
    error = "the first scene \"" + std::string(kFirstScene) + "\" does not load from " +
            resources.string();
    return false;
  }
  if (replay) {
    // The viewer's progress is never read or written: the replay saves in memory only,
    // from the level the run was played at; the network is taken as present so that no
    // warning covers the run.
    auto store = std::make_unique<engine::MemoryPreferenceStore>();
    store->SetString(Project::Instance()->Setting.GameName + "_SAVE_DATA",
                     GameDataToJson(GameData{0, replay->level}));
    runtime.SetPreferences(std::move(store));
    if (User::HasInstance()) User::Instance().load();
    device.SetNetworkOverride(true);
    // "Watch" over the run; the viewer's own game is one press away.
    UIRoot* ui = UIRoot::HasInstance() ? &UIRoot::Instance() : nullptr;
    if (engine::SceneObject* banner =
            ui != nullptr ? engine::InstantiatePath(world, "UI/ReplayUI", &ui->Owner()) : nullptr) {
      replay_banner_ = banner;
    }
    InstallReplay(world, std::move(*replay), [this](const ReplayOutcome& outcome) {
      engine::Log(outcome.summary);
      replay_outcome_ = outcome;
      engine::SceneObject* banner = replay_banner_.Get();
      engine::SceneObject* result = banner != nullptr ? banner->FindChild("Result") : nullptr;
      if (auto* text = result != nullptr ? result->GetComponent<engine::TextLabel>() : nullptr) {
        text->SetText(outcome.same ? "Won as recorded" : "This run came out differently");
      }
    });
  } else {
    SetRunSharer(
        [&world] {
          const RunRecorder* recorder = RunRecorder::Find(world);
          return recorder != nullptr && recorder->LastWon() && Game::Instance() != nullptr &&
                 recorder->LastWonGame().Get() == Game::Instance();
        },
        [&world] {
          const RunRecorder* recorder = RunRecorder::Find(world);
          return PublishRunCode(runs::EncodeRunCode(*recorder->LastWon()));
        });
  }
  return true;
}

engine::SceneObject* GameApp::ReplayBackButton() const {
  engine::SceneObject* banner = replay_banner_.Get();
  return banner != nullptr ? banner->FindChild("MyGameBtn") : nullptr;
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
