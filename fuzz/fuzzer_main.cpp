// The libFuzzer driver of one target (MS_FUZZ_TARGET names it): every input goes through
// the target's entry; a broken promise aborts, which libFuzzer reports as a crash and keeps.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_entries.h"

namespace {

fuzz::Entry g_entry = nullptr;
fuzz::EntryContext g_context;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(g_context.scratch, ignored);
}

// Memory-backed when the machine has it: the preference entry saves (and syncs) every input.
std::filesystem::path MakeScratch() {
  std::error_code error;
  const std::filesystem::path shm = "/dev/shm";
  const std::filesystem::path base =
      std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
  std::string pattern = (base / "ms_fuzz_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  for (const fuzz::Target& target : fuzz::Targets()) {
    if (target.name == MS_FUZZ_TARGET) g_entry = target.entry;
  }
  if (g_entry == nullptr) {
    std::fprintf(stderr, "no fuzz entry named %s\n", MS_FUZZ_TARGET);
    std::abort();
  }
  g_context.content = MS_FUZZ_CONTENT_DIR;
  g_context.scratch = MakeScratch();
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string faults = g_entry(input, g_context);
  if (!faults.empty()) {
    std::fprintf(stderr, "%s: a promise does not hold for this input:\n%s\n", MS_FUZZ_TARGET,
                 faults.c_str());
    std::abort();
  }
  return 0;
}
