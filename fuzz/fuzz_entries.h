#pragma once
// One entry per loader of outside input: each feeds one input to the loader exactly as the
// game does and checks what must hold for every input. The fuzzers call them, and the
// reliability tests replay every kept input through the same functions.
//
// A crash or a sanitizer report is a fault; so is a broken promise, which the entry returns
// as text ("" when everything held) so that a test can name it and a fuzzer can stop on it.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

struct EntryContext {
  // The game content the loaders read besides the input: Project.json (the save key) and
  // the templates a fuzzed template may nest.
  std::filesystem::path content;
  // A folder the entry owns: emptied and refilled by every call.
  std::filesystem::path scratch;
};

using Entry = std::string (*)(std::string_view input, const EntryContext& context);

// The level table: LevelConfig::Parse.
std::string LevelTable(std::string_view input, const EntryContext& context);
// The saved record: the stored text under the save key of a fresh world, read by User.
std::string SavedRecord(std::string_view input, const EntryContext& context);
// An object template: Template::FromText, then TryInstantiate in a fresh world with every
// component registered, then one frame.
std::string TemplateText(std::string_view input, const EntryContext& context);
// The preference file: the input as prefs.json, opened by FilePreferenceStore.
std::string PreferenceFile(std::string_view input, const EntryContext& context);

// A shared run's code (from a link): DecodeRunCode; a code that is read round-trips.
std::string RunCode(std::string_view input, const EntryContext& context);
// The stored book of ghosts: GhostBook::Parse; what it writes it reads back the same.
std::string GhostBookText(std::string_view input, const EntryContext& context);
// The sound clips: DecodeOggVorbis and DecodeWav on the input as the clip file's bytes.
std::string OggClip(std::string_view input, const EntryContext& context);
std::string WavClip(std::string_view input, const EntryContext& context);
// A sprite's picture: DecodePng.
std::string PngImage(std::string_view input, const EntryContext& context);
// The baked font atlas file: ParseFontAtlas, and the atlas written back.
std::string FontAtlasFile(std::string_view input, const EntryContext& context);

struct Target {
  std::string_view name;  // the folder name under fuzz/corpus and fuzz/regressions
  Entry entry;
};

// Every target, in a fixed order.
std::span<const Target> Targets();

}  // namespace fuzz
