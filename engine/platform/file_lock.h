#pragma once
// Advisory locks on a lock file (flock): the way copies of the program that share a data
// folder take turns. The operating system drops a lock when its holder exits or is killed,
// so a crash never leaves the folder locked. Locks only bind copies that ask for them.

#include <chrono>
#include <filesystem>
#include <string>

namespace engine {

class FileLock {
 public:
  enum class Mode { Shared, Exclusive };

  FileLock() = default;
  // Opens (creating it when missing) and locks `file`, waiting for other holders unless
  // `wait` is false. Check Held(): a file that cannot be opened or locked gives no lock and
  // *error says why.
  FileLock(const std::filesystem::path& file, Mode mode, bool wait, std::string* error = nullptr);
  // The same, but waiting at most `patience` for other holders (then no lock, and *error
  // says that another holder has it). `file` may also be a folder, which is locked as is.
  FileLock(const std::filesystem::path& file, Mode mode, std::chrono::microseconds patience,
           std::string* error = nullptr);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return fd_ >= 0 && held_; }
  // When not held: whether the file was there to lock and only another holder stood in the
  // way (false: the file could not be opened or locked at all).
  bool Busy() const { return busy_; }
  // Changes the mode of a held lock without waiting; false (mode unchanged) when another
  // holder prevents it (the old mode is then taken again, waiting a few milliseconds at most:
  // Held() tells whether it was). Not atomic: between the two modes the lock is briefly
  // released.
  bool TryChange(Mode mode);

 private:
  void Release();
  void Open(const std::filesystem::path& file, std::string* error);
  int fd_ = -1;
  bool held_ = false;
  bool busy_ = false;
  Mode mode_ = Mode::Exclusive;
};

}  // namespace engine
