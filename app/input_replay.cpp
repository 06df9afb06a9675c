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
  auto at = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                             event.t, [](double t, const InputEvent& e) { return t < e.t; });
  events_.insert(at, std::move(event));
}

void InputReplay::Apply(engine::World& world, double time) {
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  if (pending_release_) {
    pointer.SetPointer(release_at_, false);
    pending_release_ = false;
  }
  while (next_ < events_.size() && events_[next_].t <= time + 1e-9) {
    const InputEvent& e = events_[next_++];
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
        pending_release_ = true;
        release_at_ = *centre;
        return;  // the release comes with the next frame
      }
      case InputEvent::Type::Network:
        engine::CurrentDevice().SetNetworkOverride(e.online);
        break;
    }
  }
}
