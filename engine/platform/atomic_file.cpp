#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/file_read.h"

// Why the sequence is crash-safe (at any instant, SIGKILL or power loss):
//  1. The new contents go to <target>.tmp-<pid> and are fsync'ed before anything else
//     changes, so no name ever points at blocks that are not yet on the disk. The name is
//     this process's own, so copies sharing the folder never write into each other's file,
//     and it is created exclusively, never through a link planted at that name. A crash here
//     leaves a stray temporary file, which loading ignores.
//  2. The backup is a second hard link to the current <target> (or a flushed copy where the
//     file system has no hard links). <target> itself is not touched; a crash between
//     removing the old backup and linking the new one loses only the backup.
//  3. rename(2) replaces <target> atomically: it names the old file or the new one.
//  4. fsync of the folder makes the rename durable; until then a power loss may bring back
//     the old name, which is still a complete previous version.
// A failure (full disk, I/O error, an obstacle at a path) stops the sequence before step 3
// can change <target>, and the temporary file is removed.

namespace engine {
namespace {

std::string Reason(const char* doing, const std::filesystem::path& path, int error_number) {
  return std::string(doing) + " " + path.string() + ": " + std::strerror(error_number);
}

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool g_disk_full_for_testing = false;

// Writes `contents` to the new file `fd` at `path`, flushes it to the disk and closes it. On
// failure the file is removed and *error says why. A full disk may show only at fsync or
// close (delayed allocation), so all three are checked.
bool WriteFlushAndClose(int fd, const std::filesystem::path& path, std::string_view contents,
                        std::string* error) {
  bool ok = !g_disk_full_for_testing && WriteAll(fd, contents);
  if (!ok) *error = Reason("writing", path, g_disk_full_for_testing ? ENOSPC : errno);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    *error = Reason("flushing", path, errno);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    *error = Reason("closing", path, errno);
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// Creates `path` as a new file of this process. Whatever already has the name (only a stale
// file of a dead process with the same id, or something planted there) is unlinked first:
// unlinking a link removes the link, never its target. Returns the descriptor or -1.
int CreateExclusively(const std::filesystem::path& path, std::string* error) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST) {
    if (::unlink(path.c_str()) != 0) {
      *error = Reason("creating", path, errno);
      return -1;
    }
    fd = ::open(path.c_str(), kFlags, 0644);
  }
  if (fd < 0) *error = Reason("creating", path, errno);
  return fd;
}

// Creates `path` with `contents`, flushed to the disk. On failure the file is removed and
// *error says why.
bool WriteDurableFile(const std::filesystem::path& path, std::string_view contents,
                      std::string* error) {
  const int fd = CreateExclusively(path, error);
  return fd >= 0 && WriteFlushAndClose(fd, path, contents, error);
}

bool IsRegularFile(const std::filesystem::path& path) {
  struct stat info = {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Makes `backup` the current contents of `target`. Returns "" or a warning.
std::string KeepBackup(const std::filesystem::path& target, const std::filesystem::path& backup) {
  if (::unlink(backup.c_str()) != 0 && errno != ENOENT) return Reason("removing", backup, errno);
  if (::link(target.c_str(), backup.c_str()) == 0) return "";
  // No hard links here (some file systems): a flushed copy, itself written atomically.
  std::string text;
  std::string error;
  if (ReadWholeFile(target, &text, &error) != FileReadStatus::Ok) {
    return "reading " + target.string() + ": " + error;
  }
  const std::filesystem::path temp = TempPathOf(backup);
  if (!WriteDurableFile(temp, text, &error)) return error;
  if (::rename(temp.c_str(), backup.c_str()) != 0) {
    const int rename_error = errno;
    ::unlink(temp.c_str());
    return Reason("renaming to", backup, rename_error);
  }
  return "";
}

// Returns "" or a warning; some file systems cannot sync a folder (EINVAL), which is fine.
std::string SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Reason("opening", folder, errno);
  std::string warning;
  if (::fsync(fd) != 0 && errno != EINVAL) warning = Reason("flushing", folder, errno);
  ::close(fd);
  return warning;
}

}  // namespace

std::filesystem::path TempPathOf(const std::filesystem::path& target) {
  std::filesystem::path path = target;
  path += ".tmp-" + std::to_string(::getpid());
  return path;
}

bool IsTempPathOf(const std::filesystem::path& file, const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + ".tmp-";
  const std::string name = file.filename().string();
  return file.parent_path() == target.parent_path() && name.size() > prefix.size() &&
         name.compare(0, prefix.size(), prefix) == 0 &&
         name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

bool WriteNewFile(const std::filesystem::path& path, std::string_view contents, std::string* error,
                  bool* exists) {
  *exists = false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *exists = errno == EEXIST;
    *error = Reason("creating", path, errno);
    return false;
  }
  return WriteFlushAndClose(fd, path, contents, error);
}

void SimulateFullDiskForTesting(bool full) {
  g_disk_full_for_testing = full;
}

std::filesystem::path BackupPathOf(const std::filesystem::path& target) {
  std::filesystem::path path = target;
  path += ".bak";
  return path;
}

AtomicWriteResult WriteFileAtomically(const std::filesystem::path& target,
                                      std::string_view contents, bool keep_backup,
                                      const AtomicWriteObserver& observer) {
  AtomicWriteResult result;
  const auto stop_at = [&](AtomicWriteStep step) {
    result.abandoned = observer && !observer(step);
    return result.abandoned;
  };
  const std::filesystem::path temp = TempPathOf(target);
  if (!WriteDurableFile(temp, contents, &result.error)) return result;
  if (stop_at(AtomicWriteStep::TempWritten)) return result;

  if (keep_backup && IsRegularFile(target))
    result.warning = KeepBackup(target, BackupPathOf(target));
  if (stop_at(AtomicWriteStep::BackupKept)) return result;

  if (::rename(temp.c_str(), target.c_str()) != 0) {
    result.error = Reason("renaming to", target, errno);
    ::unlink(temp.c_str());
    return result;
  }
  if (stop_at(AtomicWriteStep::Renamed)) return result;

  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string sync_warning = SyncFolder(folder);
  if (result.warning.empty()) result.warning = sync_warning;
  result.ok = !stop_at(AtomicWriteStep::DirectorySynced);
  return result;
}

}  // namespace engine
