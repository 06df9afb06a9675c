#pragma once
// Replacing a file so that a crash or a full disk at any moment leaves a complete file:
// either the previous version or the new one, never a mixture or nothing.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The moments of WriteFileAtomically, in order.
enum class AtomicWriteStep {
  TempWritten,      // TempPathOf(<target>) holds the new contents, flushed to the disk
  BackupKept,       // <target>.bak is the previous <target> (when it was kept)
  Renamed,          // <target> is the new contents
  DirectorySynced,  // the rename itself is on the disk
};

// Called after each step. Returning false abandons the write on the spot, leaving the files
// exactly as a crash at that moment would, so that tests can check every such moment.
using AtomicWriteObserver = std::function<bool(AtomicWriteStep)>;

struct AtomicWriteResult {
  bool ok = false;
  bool abandoned = false;  // the observer stopped the write
  std::string error;       // when !ok and !abandoned: "writing <path>: <reason>"
  std::string warning;     // when ok: a non-fatal problem, e.g. the backup could not be kept
};

// This process's temporary file for `target`: <target>.tmp-<process id>, so that copies of
// the program sharing a folder never share one.
std::filesystem::path TempPathOf(const std::filesystem::path& target);
// Whether `file` is a temporary file of `target`, of any process.
bool IsTempPathOf(const std::filesystem::path& file, const std::filesystem::path& target);

// Creates `path` holding `contents`, flushed to the disk, only when nothing has that name yet
// (never through a link). False with *error saying why ("exists" when the name is taken).
bool WriteNewFile(const std::filesystem::path& path, std::string_view contents, std::string* error,
                  bool* exists);

// Tests: every write fails as on a full disk (ENOSPC) while set.
void SimulateFullDiskForTesting(bool full);
std::filesystem::path BackupPathOf(const std::filesystem::path& target);

// Writes `contents` to `target`. When `keep_backup` is set and `target` is a regular file,
// the previous file remains as <target>.bak. On failure `target` and its backup are
// untouched and no temporary file is left.
AtomicWriteResult WriteFileAtomically(const std::filesystem::path& target,
                                      std::string_view contents, bool keep_backup,
                                      const AtomicWriteObserver& observer = {});

}  // namespace engine
