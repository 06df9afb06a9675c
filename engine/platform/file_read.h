#pragma once
// Reading a whole file, telling a missing file apart from one that cannot be read.

#include <filesystem>
#include <string>

namespace engine {

enum class FileReadStatus { Ok, Missing, Failed };

// Ok: *text holds the contents. Missing: nothing exists at `path`. Failed: *error holds the
// reason (e.g. "Is a directory", "Permission denied").
FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::string* text,
                             std::string* error);

}  // namespace engine
