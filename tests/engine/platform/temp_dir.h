/*
 * Gives a test its own directory for the life of a TempDir object, with helpers that write and
 * read whole files byte for byte.
 */
#pragma once
// A fresh folder for one test, removed with everything in it at the end.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace engine::testing_support {

class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    // The process id keeps parallel test processes apart, and the counter keeps apart several
    // folders in one process.
    path_ = std::filesystem::temp_directory_path() /
            ("ms_platform_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    // Process ids get reused, so an earlier run may have left a folder of this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The overload taking an error code does not report failures by throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the same folder a second time.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace engine::testing_support
