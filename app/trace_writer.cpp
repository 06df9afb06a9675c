/*
 * Builds one JSON record of the game's state and appends it to a file as a single line.
 * TraceRecord only gathers values, from the game, the user's data, the probe, the swarm and the
 * UI, so it also works with no file open. A missing game, swarm or probe gives null or zero in its
 * fields, and the keys stay the same in every record.
 */
#include "app/trace_writer.h"

#include "app/trace_probe.h"
#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "game/game.h"
#include "game/user.h"
#include "swarm/shoal_sperm.h"
#include "ui/save_notice.h"
#include "ui/ui_interface.h"
#include "ui/ui_root.h"

bool TraceWriter::Open(const std::filesystem::path& file) {
  // Mode "w" empties an existing file, so a trace holds one run.
  out_.reset(std::fopen(file.c_str(), "w"));
  if (!out_) {
    engine::Log("trace file \"" + file.string() + "\" cannot be written");
    return false;
  }
  return true;
}

void TraceWriter::Write(const nlohmann::ordered_json& record) {
  if (!out_) return;
  const std::string line = record.dump() + '\n';
  std::fwrite(line.data(), 1, line.size(), out_.get());
  // Flushed per record, so the lines written so far can be read even if the process ends abruptly.
  std::fflush(out_.get());
}

namespace {

// The text of the save notice on a shown screen, or "".
std::string NoticeBelow(engine::SceneObject& object) {
  // An inactive object hides its whole subtree. Otherwise the search goes depth first, and an
  // empty notice does not stop it from trying later siblings.
  if (!object.ActiveInHierarchy()) return {};
  if (const auto* notice = object.GetComponent<SaveNotice>()) return notice->Text();
  for (size_t i = 0; i < object.ChildCount(); ++i) {
    std::string text = NoticeBelow(*object.Child(i));
    if (!text.empty()) return text;
  }
  return {};
}

std::string VisibleSaveNotice() {
  return UIRoot::HasInstance() ? NoticeBelow(UIRoot::Instance().Owner()) : std::string();
}

}  // namespace

nlohmann::ordered_json TraceRecord(engine::World& world, uint64_t frame, double time) {
  nlohmann::ordered_json r;
  r["frame"] = frame;
  r["t"] = time;
  Game* game = Game::Instance();
  r["state"] = game != nullptr ? nlohmann::ordered_json(GameStateName(game->GameState()))
                               : nlohmann::ordered_json(nullptr);
  const TraceProbe* probe = TraceProbe::Find(world);
  // The probe outlives a game, so its entry counts only while a game exists; progress below has no
  // such check and keeps its last value.
  r["entry"] = game != nullptr && probe != nullptr && probe->entry
                   ? nlohmann::ordered_json(*probe->entry)
                   : nlohmann::ordered_json(nullptr);
  const GameData& data = User::Instance().Data();
  r["level"] = data.level;
  r["money"] = data.money;
  ShoalSperm* swarm = game != nullptr ? game->GetShoalSperm() : nullptr;
  r["sperms"] = swarm != nullptr ? swarm->SpermCount() : 0;
  // Measured in the game object's own space, so moving that object does not change z.
  r["z"] = swarm != nullptr && game != nullptr
               ? game->Owner().InverseTransformPoint(swarm->Owner().Position()).z
               : 0.0f;
  // The steering offset: the anchor's sideways position on the track, within ±MaxOffset.
  const engine::SceneObject* anchor = swarm != nullptr ? swarm->ShoalAnchor.Get() : nullptr;
  r["x"] = anchor != nullptr ? anchor->LocalPosition().x : 0.0f;
  r["progress"] = probe != nullptr ? probe->progress : 0.0f;
  r["diamonds"] = game != nullptr ? game->RunTimeData().Diamonds : 0;
  r["endless"] = game != nullptr ? game->RunTimeData().EndLessPos : 0;
  nlohmann::ordered_json screens = nlohmann::ordered_json::array();
  if (UIRoot::HasInstance()) {
    engine::SceneObject& root = UIRoot::Instance().Owner();
    // Only direct children of the root are listed, by the type name of their UIInterface
    // component.
    for (size_t i = 0; i < root.ChildCount(); ++i) {
      engine::SceneObject* child = root.Child(i);
      if (!child->ActiveInHierarchy()) continue;
      for (engine::Component* c : child->Components()) {
        if (dynamic_cast<UIInterface*>(c) != nullptr) screens.push_back(std::string(c->TypeName()));
      }
    }
  }
  r["screens"] = screens;
  r["notice"] = VisibleSaveNotice();
  r["online"] = engine::CurrentDevice().NetworkReachable();
  return r;
}
