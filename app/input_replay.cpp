#include "app/input_replay.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"

bool InputReplay::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    engine::Log("input file \"" + file.string() + "\" cannot be read");
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string where = file.filename().string() + ":" + std::to_string(number) + ": ";
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      engine::Log(where + "not a JSON object; line skipped");
      continue;
    }
    InputEvent e;
    if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0) {
      engine::Log(where + "\"t\" must be a number of seconds >= 0; line skipped");
      continue;
    }
    e.t = j["t"].get<double>();
    const std::string type = j.value("type", "");
    if (type == "down" || type == "move" || type == "up") {
      e.type = type == "down" ? InputEvent::Type::Down
                              : (type == "move" ? InputEvent::Type::Move : InputEvent::Type::Up);
      if (type != "up" || j.contains("x")) {
        if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number()) {
          engine::Log(where + "\"x\" and \"y\" must be numbers of pixels; line skipped");
          continue;
        }
        e.position = engine::Vec2(j["x"].get<float>(), j["y"].get<float>());
      } else {
        e.position = engine::Vec2(-1.0f);
      }
    } else if (type == "click") {
      if (!j.contains("target") || !j["target"].is_string()) {
        engine::Log(where + "\"target\" must name a UI object; line skipped");
        continue;
      }
      e.type = InputEvent::Type::Click;
      e.target = j["target"].get<std::string>();
    } else if (type == "network") {
      if (!j.contains("online") || !j["online"].is_boolean()) {
        engine::Log(where + "\"online\" must be true or false; line skipped");
        continue;
      }
      e.type = InputEvent::Type::Network;
      e.online = j["online"].get<bool>();
    } else {
      engine::Log(where + "unknown event type \"" + type + "\"; line skipped");
      continue;
    }
    Add(std::move(e));
  }
  return true;
}

void InputReplay::Add(InputEvent event) {
  // Keep the events in time order, equal times in file order.
  auto at = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(queued_), events_.end(),
                             event.t, [](double t, const InputEvent& e) { return t < e.t; });
  events_.insert(at, std::move(event));
}

namespace {

void ApplyEvent(engine::World& world, const InputEvent& e) {
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  switch (e.type) {
    case InputEvent::Type::Down:
      pointer.SetPointer(e.position, true);
      break;
    case InputEvent::Type::Move:
      pointer.SetPointer(e.position, pointer.Pressed());
      break;
    case InputEvent::Type::Up:
      pointer.SetPointer(e.position.x < 0 ? pointer.Position() : e.position, false);
      break;
    case InputEvent::Type::Click: {
      const auto centre = engine::ScreenCentreOf(world, e.target);
      if (!centre) {
        engine::Log("click: no active UI object named \"" + e.target + "\"");
        break;
      }
      pointer.SetPointer(*centre, true);
      // Half a step on: the release falls in the next step.
      const engine::Vec2 at = *centre;
      world.QueueInput(
          world.Time() + 0.5 * static_cast<double>(world.StepLength()),
          [at](engine::World& w) { engine::PointerInput::Of(w).SetPointer(at, false); });
      break;
    }
    case InputEvent::Type::Network:
      engine::CurrentDevice().SetNetworkOverride(e.online);
      break;
  }
}

}  // namespace

void InputReplay::QueueInto(engine::World& world) {
  for (; queued_ < events_.size(); ++queued_) {
    const InputEvent e = events_[queued_];
    world.QueueInput(e.t, [e](engine::World& w) { ApplyEvent(w, e); });
  }
}
