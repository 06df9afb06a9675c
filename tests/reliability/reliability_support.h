#pragma once
// Small helpers of the reliability tests: a folder of one's own, whole-file reads and writes,
// and the test content folders.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace reliability {

// A fresh folder, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(std::string_view purpose = "reliability") {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("ms_" + std::string(purpose) + "_" + std::to_string(::getpid()) + "_" +
             std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The repository's folders, from the test data folder the build names.
inline std::filesystem::path TestDataDir() {
  return MS_TEST_DATA_DIR;
}
inline std::filesystem::path RepositoryDir() {
  return TestDataDir().parent_path().parent_path();
}

// The lines of `lines` that contain `part`.
inline std::vector<std::string> LinesWith(const std::vector<std::string>& lines,
                                          std::string_view part) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

}  // namespace reliability
