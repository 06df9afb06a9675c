#include "engine/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

FileLock::FileLock(const std::filesystem::path& file, Mode mode, bool wait, std::string* error)
    : mode_(mode) {
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return;
  }
  if (Flock(fd_, LockOperation(mode, wait)) != 0) {
    if (error) {
      *error = errno == EWOULDBLOCK ? "another copy holds " + file.string()
                                    : "cannot lock " + file.string() + ": " + std::strerror(errno);
    }
    return;
  }
  held_ = true;
}

FileLock::~FileLock() {
  Release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      held_(std::exchange(other.held_, false)),
      mode_(other.mode_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    held_ = std::exchange(other.held_, false);
    mode_ = other.mode_;
  }
  return *this;
}

bool FileLock::TryChange(Mode mode) {
  if (!Held()) return false;
  if (mode == mode_) return true;
  if (Flock(fd_, LockOperation(mode, false)) != 0) {
    // A refused change has already dropped the old lock (Linux): take it back.
    held_ = Flock(fd_, LockOperation(mode_, true)) == 0;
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
