#include "engine/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace engine {
namespace {

int LockOperation(FileLock::Mode mode, bool wait) {
  return (mode == FileLock::Mode::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
}

// flock, retried when a signal interrupts the wait.
int Flock(int fd, int operation) {
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

// Opens the lock file without following a link planted at its name, or the folder itself.
void FileLock::Open(const std::filesystem::path& file, std::string* error) {
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0 && errno == EISDIR) fd_ = ::open(file.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0 && error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
}

FileLock::FileLock(const std::filesystem::path& file, Mode mode, bool wait, std::string* error)
    : mode_(mode) {
  Open(file, error);
  if (fd_ < 0) return;
  if (Flock(fd_, LockOperation(mode, wait)) != 0) {
    busy_ = errno == EWOULDBLOCK;
    if (error) {
      *error = busy_ ? "another copy holds " + file.string()
                     : "cannot lock " + file.string() + ": " + std::strerror(errno);
    }
    return;
  }
  held_ = true;
}

FileLock::FileLock(const std::filesystem::path& file, Mode mode, std::chrono::microseconds patience,
                   std::string* error)
    : mode_(mode) {
  Open(file, error);
  if (fd_ < 0) return;
  // flock has no time limit of its own: ask without waiting, a few times, until the end.
  const auto give_up = std::chrono::steady_clock::now() + patience;
  constexpr auto kPause = std::chrono::microseconds(250);
  for (;;) {
    if (Flock(fd_, LockOperation(mode, false)) == 0) {
      held_ = true;
      return;
    }
    if (errno != EWOULDBLOCK) {
      if (error) *error = "cannot lock " + file.string() + ": " + std::strerror(errno);
      return;
    }
    if (std::chrono::steady_clock::now() + kPause > give_up) break;
    std::this_thread::sleep_for(kPause);
  }
  busy_ = true;
  if (error) *error = "another copy holds " + file.string();
}

FileLock::~FileLock() {
  Release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      held_(std::exchange(other.held_, false)),
      busy_(std::exchange(other.busy_, false)),
      mode_(other.mode_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    held_ = std::exchange(other.held_, false);
    busy_ = std::exchange(other.busy_, false);
    mode_ = other.mode_;
  }
  return *this;
}

bool FileLock::TryChange(Mode mode) {
  if (!Held()) return false;
  if (mode == mode_) return true;
  if (Flock(fd_, LockOperation(mode, false)) != 0) {
    // A refused change has already dropped the old lock (Linux): take it back, waiting a
    // few milliseconds at most (another holder may have taken it meanwhile).
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
    held_ = false;
    while (!held_) {
      held_ = Flock(fd_, LockOperation(mode_, false)) == 0;
      if (held_ || errno != EWOULDBLOCK || std::chrono::steady_clock::now() > give_up) break;
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return false;
  }
  mode_ = mode;
  return true;
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  fd_ = -1;
  held_ = false;
}

}  // namespace engine
