#include "app/input_replay.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/platform/device.h"
#include "engine/platform/log.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"

namespace {

// The next line of `in` without its end, or false at the end of the file (or on a read
// error: ferror tells). A line longer than `limit` stops the reading there with *too_long
// set: nothing more is read into memory. `buffer` has room for one character more than the
// limit and a terminating zero. (Stdio, not streams: they bring the locales into the web
// build.)
bool ReadBoundedLine(std::FILE* in, std::vector<char>& buffer, std::string* line, bool* too_long) {
  *too_long = false;
  const size_t limit = buffer.size() - 2;
  size_t stored = 0;
  bool ended = false;  // the line's end was read
  for (;;) {
    const int c = getc_unlocked(in);  // the file is this reader's alone
    if (c == EOF) break;
    if (c == '\n') {
      ended = true;
      break;
    }
    if (stored == limit + 1) {  // filled without finding the line's end
      *too_long = true;
      return false;
    }
    buffer[stored++] = static_cast<char>(c);
  }
  if (stored == 0 && !ended) return false;
  line->assign(buffer.data(), stored);
  return true;
}

}  // namespace

bool InputReplay::Load(const std::filesystem::path& file) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened(std::fopen(file.c_str(), "rb"),
                                                               &std::fclose);
  std::FILE* in = opened.get();
  if (in == nullptr) {
    engine::Log("input file \"" + file.string() + "\" cannot be read");
    return false;
  }
  // Read whole, then sorted once: inserting each event in time order costs the square of
  // their number when the file is not in time order.
  std::vector<InputEvent> loaded;
  std::string line;
  int number = 0;
  bool too_long = false;
  std::vector<char> buffer(kMaxLineBytes + 2);
  while (ReadBoundedLine(in, buffer, &line, &too_long)) {
    ++number;
    if (loaded.size() == kMaxEvents) {
      engine::Log(file.filename().string() + ": more than " + std::to_string(kMaxEvents) +
                  " events; the input file is refused");
      return false;
    }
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
      engine::Log(where + "unknown event type \"" + type.substr(0, 64) + "\"; line skipped");
      continue;
    }
    loaded.push_back(std::move(e));
  }
  if (too_long) {
    engine::Log(file.filename().string() + ":" + std::to_string(number + 1) +
                ": the line is longer than " + std::to_string(kMaxLineBytes) +
                " bytes; the input file is refused");
    return false;
  }
  if (std::ferror(in)) {
    engine::Log("input file \"" + file.string() + "\": read failed");
    return false;
  }
  // Equal times keep the file's order; all of them come after the events already queued.
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
  std::vector<InputEvent> merged;
  merged.reserve(events_.size() + loaded.size());
  merged.insert(merged.end(), std::make_move_iterator(events_.begin()),
                std::make_move_iterator(events_.begin() + static_cast<std::ptrdiff_t>(queued_)));
  std::merge(std::make_move_iterator(events_.begin() + static_cast<std::ptrdiff_t>(queued_)),
             std::make_move_iterator(events_.end()), std::make_move_iterator(loaded.begin()),
             std::make_move_iterator(loaded.end()), std::back_inserter(merged),
             [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
  events_ = std::move(merged);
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
