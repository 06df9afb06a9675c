#pragma once
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

// The QA trace: one JSON object per frame, one per line.
class TraceWriter {
 public:
  bool Open(const std::filesystem::path& file);
  bool IsOpen() const { return out_ != nullptr; }
  void Write(const nlohmann::ordered_json& record);

 private:
  // Stdio, not a stream: streams bring the locales into the web build.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out_{nullptr, &std::fclose};
};

// What the trace records of the running game this frame.
nlohmann::ordered_json TraceRecord(engine::World& world, uint64_t frame, double time);
