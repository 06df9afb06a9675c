/*
 * Reads a file to its end with plain open and read calls and sorts the outcome into contents,
 * nothing there, or a failure described from errno.
 */
#include "engine/platform/file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::string* text,
                             std::string* error) {
  text->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR: a part of the path is a file, so nothing can be there.
    if (errno == ENOENT || errno == ENOTDIR) return FileReadStatus::Missing;
    *error = std::strerror(errno);
    return FileReadStatus::Failed;
  }
  char buffer[16384] = {};
  for (;;) {
    // A folder opens without error under O_RDONLY; it is this read that fails, with EISDIR, and so
    // reports Failed.
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text->append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      *error = std::strerror(errno);
      ::close(fd);
      text->clear();
      return FileReadStatus::Failed;
    }
  }
  ::close(fd);
  return FileReadStatus::Ok;
}

}  // namespace engine
