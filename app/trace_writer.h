#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

// The QA trace: one JSON object per frame, one per line.
class TraceWriter {
 public:
  bool Open(const std::filesystem::path& file);
  bool IsOpen() const { return out_.is_open(); }
  void Write(const nlohmann::ordered_json& record);

 private:
  std::ofstream out_;
};

// What the trace records of the running game this frame.
nlohmann::ordered_json TraceRecord(engine::World& world, uint64_t frame, double time);
