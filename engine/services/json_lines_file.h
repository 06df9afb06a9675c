#pragma once
// Appends one JSON object per line to a file, for the default service clients: each call
// of a client becomes one line that a designer can read (for instance the level funnel).

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class JsonLinesFile {
 public:
  explicit JsonLinesFile(std::string fileName) : file_name_(std::move(fileName)) {}

  // The folder that holds the file; empty (the default) sends every line nowhere. The
  // folder is created at the first line written.
  void SetFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    failure_logged_ = false;
  }
  // Empty while no folder is set.
  std::filesystem::path Path() const;

  // Adds "time" (UTC, ISO 8601) as the first key, then the record's own keys. A failure
  // to write is logged once per folder (file name only, never a record) and the line is
  // dropped.
  void Append(const nlohmann::ordered_json& record);

 private:
  std::string file_name_;
  std::filesystem::path folder_;
  bool failure_logged_ = false;
};

}  // namespace engine
