/*
 * Feeds arbitrary bytes to one of the program's readers and returns the promises it broke, or an
 * empty string when they held. A refused input is no failure by itself: where a reader reports a
 * reason, the entry checks that reason and often that the output stayed untouched. An accepted
 * input is checked for sane values, and the text and font formats are also written back and
 * compared. Entries mostly gather messages in a Faults and return Take() at the end or at a
 * refusal. PreferenceFile wipes the scratch folder of its context. Targets() pairs each entry with
 * the name it is chosen by.
 */
#include "fuzz/fuzz_entries.h"

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "engine/assets/png_decode.h"
#include "engine/audio/audio_clip.h"
#include "engine/platform/file_preference_store.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/preference_store.h"
#include "engine/render/font_atlas_file.h"
#include "engine/render/rgba_image.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/world.h"
#include "game/game_data.h"
#include "game/level_config.h"
#include "game/user.h"
#include "runs/ghost_book.h"
#include "runs/run_code.h"
#include "services/project.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// Serves as both the world's step length and the time given to Tick in TemplateText, so that one
// tick covers one step.
constexpr float kFrame = 1.0f / 60.0f;
// The value the preference entry saves over whatever the input held.
constexpr const char* kCheckKey = "fuzz.check";

// The broken promises of one call, one per line.
class Faults {
 public:
  // Records and carries on, so later checks still run after a failed one and must not rely on it
  // having held. Callers build the message even when the check holds, so building it has to be
  // valid in both cases.
  void Require(bool holds, std::string_view what) {
    if (holds) return;
    if (!text_.empty()) text_ += '\n';
    text_ += what;
  }
  // Moves the text out, so it is called once, as the last use of the object.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// substr clamps the length, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Meant to be appended to a message: an empty list adds nothing, and each line is cut to 300 bytes
// so that a log line quoting the input cannot swamp the report.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += "\n  log: " + line.substr(0, 300);
  return joined;
}

// ---- level table ----

nlohmann::ordered_json LevelTableJson(const LevelConfig& table) {
  // Writes the same fields that SameTable compares, so a field added to the level format has to be
  // added to both. Starting from array() makes a table without levels come out as [] and not as
  // null. Skipped entries are left out: only accepted levels make the round trip.
  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  for (const LevelData& level : table.Level) {
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    // A braced list of pairs that start with a string becomes a JSON object: a Data of 5 is
    // written as {"Data":5}.
    for (const LevelCellData& cell : level.Cell) cells.push_back({{"Data", cell.Data}});
    levels.push_back({{"ID", level.ID}, {"SceneId", level.SceneId}, {"Cell", cells}});
  }
  return {{"Level", levels}};
}

bool SameTable(const LevelConfig& a, const LevelConfig& b) {
  // The sizes are compared before any indexing, here and for the cells below, so the loops never
  // read past the shorter table. Order counts, and the Skipped lists are not compared.
  if (a.Level.size() != b.Level.size()) return false;
  for (size_t i = 0; i < a.Level.size(); ++i) {
    const LevelData& x = a.Level[i];
    const LevelData& y = b.Level[i];
    if (x.ID != y.ID || x.SceneId != y.SceneId || x.Cell.size() != y.Cell.size()) return false;
    for (size_t c = 0; c < x.Cell.size(); ++c) {
      if (x.Cell[c].Data != y.Cell[c].Data) return false;
    }
  }
  return true;
}

// ---- saved record ----

std::string SaveKey() {
  return Project::Instance()->Setting.GameName + "_SAVE_DATA";
}

// Snapshots taken at fixed points of one load and save, so that SavedRecord can tell what the
// loading did from what the saving did.
struct LoadedRecord {
  std::string key;           // the save key of the content
  std::string stored;        // the text under the key before loading
  std::string stored_after;  // the text under the key after loading, before saving
  std::optional<std::string> unreadable_copy;
  GameData data;
  std::vector<std::string> log;  // the lines of the loading
  std::string saved;             // the text save() stored afterwards
};

// A fresh process holding `stored` under the save key: loads, then saves.
LoadedRecord LoadAndSave(std::string_view stored, const fs::path& content) {
  LoadedRecord result;
  engine::World world;
  // The content root is set before SaveKey() is asked, because the key is built from the game name
  // in the project's settings.
  engine::Resources::Of(world).SetRoot(content);
  result.key = SaveKey();
  engine::PreferenceStore& store = engine::Preferences();
  store.SetString(result.key, stored);
  // Read back from the store, so that the later comparisons are against what the store really held
  // before the loading.
  result.stored = store.GetString(result.key, "");
  {
    // The capture opens before User::Instance() so that it sees the lines of the loading, and
    // closes with this block so that lines logged by save() are not counted.
    engine::ScopedLogCapture log;
    User& user = User::Instance();
    result.data = user.Data();
    result.log = log.Lines();
  }
  // Has to be read before save(), which stores its own text under the same key.
  result.stored_after = store.GetString(result.key, "");
  result.unreadable_copy = store.Get(result.key + std::string(User::kUnreadableSuffix));
  User::Instance().save();
  result.saved = store.GetString(result.key, "");
  return result;
}

// ---- preference file ----

using Values = std::map<std::string, std::string, std::less<>>;

// What a correct reader finds in `text`: its values, or nothing when it is not a JSON object
// of strings (the reference is the JSON library itself, not the store's own reading).
std::optional<Values> ExpectedValues(std::string_view text) {
  // The last argument turns exceptions off: a text that is not JSON gives a discarded value, which
  // the next line tests for.
  const auto parsed = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  Values values;
  for (const auto& [key, value] : parsed.items()) {
    // One value of another type rejects the whole file: {"a":"1","b":2} gives nothing, not just
    // "a". An empty object is different: it gives an empty map, which counts as a good file.
    if (!value.is_string()) return std::nullopt;
    values.insert_or_assign(key, value.get<std::string>());
  }
  return values;
}

std::string ReadBytes(const fs::path& file) {
  // Binary mode keeps the platform from translating line ends, which the byte for byte comparison
  // depends on. A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ResetFolder(const fs::path& folder) {
  std::error_code ignored;
  // Clearing first means that a file found later, such as the copy of a broken one, was made by
  // the present input and not left by an earlier one.
  fs::remove_all(folder, ignored);
  fs::create_directories(folder, ignored);
}

}  // namespace

std::string LevelTable(std::string_view input, const EntryContext& /*context*/) {
  Faults faults;
  const std::string text(input);
  LevelConfig table;
  table.Level.resize(1);  // a failed parse leaves the output alone
  // A marker value: if the table still holds one level with this ID after a refusal, the parse did
  // not touch its output.
  table.Level[0].ID = 12345;
  std::string error;
  if (!LevelConfig::Parse(text, "Level.json", table, error)) {
    faults.Require(StartsWith(error, "Level.json: "),
                   "a refused table's message must begin with the file name: " + error);
    faults.Require(table.Level.size() == 1 && table.Level[0].ID == 12345,
                   "a refused table changed the output");
    return faults.Take();
  }
  for (const SkippedLevel& skipped : table.Skipped) {
    const std::string place = "Level.json: /Level/" + std::to_string(skipped.Index);
    faults.Require(StartsWith(skipped.Line, place),
                   "a skipped entry's line must name the file and the entry: " + skipped.Line);
  }
  // What was read, written back and read again, is the same table.
  const std::string again = engine::ToJsonText(LevelTableJson(table));
  LevelConfig reread;
  std::string reread_error;
  // A failure here does not stop the next check, so one bad write can be reported on two lines.
  faults.Require(LevelConfig::Parse(again, "Level.json", reread, reread_error),
                 "the table written back does not parse: " + reread_error);
  faults.Require(SameTable(table, reread), "the table written back reads differently");
  return faults.Take();
}

std::string SavedRecord(std::string_view input, const EntryContext& context) {
  Faults faults;
  const LoadedRecord first = LoadAndSave(input, context.content);
  faults.Require(first.log.size() <= 1, "loading logged more than one line" + JoinLines(first.log));
  for (const std::string& line : first.log) {
    // Only the opening quote is part of the match, so a line naming the key with a suffix added
    // passes as well as one naming the bare key.
    faults.Require(Contains(line, "\"" + first.key), "the log line does not name the key: " + line);
  }
  faults.Require(first.stored_after == first.stored, "loading changed the stored text");
  if (first.unreadable_copy) {
    faults.Require(*first.unreadable_copy == first.stored,
                   "the kept copy differs from the stored text");
    // The rule runs one way: a kept copy needs its log line, but a log line may come without a
    // copy.
    faults.Require(first.log.size() == 1, "a kept copy without its log line");
  }
  // The data was copied before save() ran, so this compares the stored text with the record as it
  // was loaded.
  faults.Require(first.saved == GameDataToJson(first.data),
                 "save() stored something else than the record: " + first.saved);

  // What was saved loads back as the same record, silently.
  const LoadedRecord second = LoadAndSave(first.saved, context.content);
  faults.Require(second.data.money == first.data.money && second.data.level == first.data.level,
                 "the saved record loads back differently: " + first.saved);
  faults.Require(second.log.empty(), "a saved record loads with a message" + JoinLines(second.log));
  return faults.Take();
}

std::string TemplateText(std::string_view input, const EntryContext& context) {
  Faults faults;
  // Runs for every input, so the registration has to stand being repeated in one process.
  RegisterAllComponents();
  engine::World world;
  engine::Resources::Of(world).SetRoot(context.content);
  world.SetStepLength(kFrame);
  engine::ScopedLogCapture log;
  const std::shared_ptr<engine::Template> parsed =
      engine::Template::FromText(input, "Fuzz.json", "Fuzz");
  // Input can be refused at two stages: here, when the text gives no template, with the reason in
  // the log, or below, when instantiating reports errors, with the reasons in the result.
  if (!parsed) {
    faults.Require(log.Lines().size() == 1,
                   "a refused template must log one line" + JoinLines(log.Lines()));
    for (const std::string& line : log.Lines()) {
      faults.Require(StartsWith(line, "Fuzz.json: "),
                     "a refused template's message must begin with the file name: " + line);
    }
    return faults.Take();
  }
  // Counted just before instantiating, so that the comparison below covers only objects made by
  // that call. A failed instantiation must be all or nothing.
  const size_t objects_before = world.LiveObjectCount();
  const engine::InstantiateResult result = engine::TryInstantiate(world, *parsed, nullptr, false);
  if (!result.errors.empty()) {
    faults.Require(result.root == nullptr, "a template with errors was instantiated");
    faults.Require(world.LiveObjectCount() == objects_before,
                   "a template with errors left objects behind");
    for (const std::string& error : result.errors) {
      // The file name is left open here, unlike in the check of a refused text, so an error placed
      // in another JSON file passes too.
      faults.Require(Contains(error, ".json: /"),
                     "an error must name the file and the place: " + error.substr(0, 300));
    }
    return faults.Take();
  }
  faults.Require(result.root != nullptr, "a template without errors gave no object");
  // Before-first-frame and one frame of every component it made.
  world.Tick(kFrame);
  return faults.Take();
}

std::string PreferenceFile(std::string_view input, const EntryContext& context) {
  Faults faults;
  const fs::path& folder = context.scratch;
  ResetFolder(folder);
  const fs::path file = folder / engine::FilePreferenceStore::kFileName;
  {
    // The inner block closes the stream, so the bytes have been handed to the file before the
    // store opens it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  const std::optional<Values> expected = ExpectedValues(input);

  engine::ScopedLogCapture log;
  // The values that must survive the save. For a broken file it stays empty until the check key is
  // added.
  Values before;
  {
    // The store lives only in this block, so it is gone before the folder is opened a second time.
    engine::FilePreferenceStore store(folder);
    if (expected) {
      faults.Require(log.Lines().empty(),
                     "a good file loads with a message" + JoinLines(log.Lines()));
      for (const auto& [key, value] : *expected) {
        // Get returns an optional, so a missing key fails here just as a wrong value does.
        faults.Require(store.Get(key) == value, "a stored value did not load: key " + key);
      }
      before = *expected;
    } else {
      faults.Require(log.Lines().size() == 1,
                     "a broken file must log exactly one line" + JoinLines(log.Lines()));
      for (const std::string& line : log.Lines()) {
        faults.Require(Contains(line, file.string()),
                       "the log line does not name the file: " + line.substr(0, 300));
      }
      // The broken file is never lost: it is kept aside, byte for byte.
      faults.Require(ReadBytes(folder / "prefs.json.broken-1") == input,
                     "the broken file was not kept aside whole");
    }
    store.SetString(kCheckKey, "saved");
    // For an input of {"a":"1","fuzz.check":"old"} the map becomes a = 1 and fuzz.check = saved,
    // which is what the reopened store must return.
    before.insert_or_assign(kCheckKey, "saved");  // the input may hold that key too
    faults.Require(store.Flush(), "a save into a good folder failed" + JoinLines(log.Lines()));
  }
  // Drops the line logged for a broken input; otherwise the check after reopening would count it
  // against the saved file.
  log.Clear();
  const engine::FilePreferenceStore reopened(folder);
  faults.Require(log.Lines().empty(),
                 "the saved file loads with a message" + JoinLines(log.Lines()));
  for (const auto& [key, value] : before) {
    faults.Require(reopened.Get(key) == value, "a value was lost by a save: key " + key);
  }
  return faults.Take();
}

std::string RunCode(std::string_view input, const EntryContext& /*context*/) {
  runs::SharedRun run;
  // A refused code is a good outcome, and no reason is asked for.
  if (runs::DecodeRunCode(input, run) != runs::RunCodeStatus::kOk) return "";
  // A code that is read gives back its run when written again.
  runs::SharedRun again;
  // The runs are compared and not the code texts, so an input spelled differently from what
  // EncodeRunCode writes is still accepted.
  if (runs::DecodeRunCode(runs::EncodeRunCode(run), again) != runs::RunCodeStatus::kOk) {
    return "a code read from a run is not read back";
  }
  if (again.input.size() != run.input.size() || again.seed != run.seed ||
      again.level != run.level || again.reward != run.reward) {
    return "a run read back from its own code differs";
  }
  return "";
}

std::string GhostBookText(std::string_view input, const EntryContext& /*context*/) {
  // No reason is asked for here, since arbitrary text may be refused. Only the book's own output,
  // parsed below with a reason, has to be read without complaint.
  const runs::GhostBook book = runs::GhostBook::Parse(input);
  if (book.Size() > runs::GhostBook::kMaxLevels) return "the book holds more than its limit";
  // What the book writes it reads back as the same book.
  const std::string text = book.ToJson();
  std::string why;
  const runs::GhostBook back = runs::GhostBook::Parse(text, &why);
  if (!why.empty()) return "a written book is not read back in full: " + why;
  if (back.ToJson() != text) return "a book read back from its own text differs";
  return "";
}

// ---- decoders of binary files ----

namespace {

std::span<const uint8_t> BytesOf(std::string_view input) {
  // The span shares the input's memory, so it must not outlive it.
  return {reinterpret_cast<const uint8_t*>(input.data()), input.size()};
}

using AudioDecoder = bool (*)(std::span<const uint8_t>, engine::AudioClip&, std::string&);

// Either a refusal that says why, leaving the clip as it was, or a clip the mixer can play.
std::string AudioClipOf(std::string_view input, AudioDecoder decode) {
  Faults faults;
  engine::AudioClip clip;
  // Set before decoding, to show at the end that a decoder fills the clip without losing its path.
  clip.SetResourcePath("Audio/Fuzz");
  std::string error;
  if (!decode(BytesOf(input), clip, error)) {
    faults.Require(!error.empty(), "a refused clip gives no reason");
    // Relies on a new AudioClip having no samples and zero for its channels and rate.
    faults.Require(clip.samples.empty() && clip.channels == 0 && clip.sampleRate == 0,
                   "a refused clip changed the clip");
    return faults.Take();
  }
  faults.Require(error.empty(), "a decoded clip came with an error: " + error);
  faults.Require(clip.channels == 1 || clip.channels == 2,
                 "a clip of " + std::to_string(clip.channels) + " channels");
  faults.Require(clip.sampleRate > 0 && clip.sampleRate <= 768000,
                 "a clip at " + std::to_string(clip.sampleRate) + " frames a second");
  faults.Require(!clip.samples.empty(), "a decoded clip has no samples");
  // The test for channels comes first because the checks above do not stop the function, and a
  // remainder by zero is undefined. With 2 channels, 8 samples pass and 7 do not.
  faults.Require(clip.channels > 0 && clip.samples.size() % size_t(clip.channels) == 0,
                 "the samples are not whole frames");
  faults.Require(clip.ResourcePath() == "Audio/Fuzz", "decoding lost the clip's path");
  return faults.Take();
}

}  // namespace

std::string OggClip(std::string_view input, const EntryContext& /*context*/) {
  return AudioClipOf(input, &engine::DecodeOggVorbis);
}

std::string WavClip(std::string_view input, const EntryContext& /*context*/) {
  return AudioClipOf(input, &engine::DecodeWav);
}

std::string PngImage(std::string_view input, const EntryContext& /*context*/) {
  Faults faults;
  const std::vector<uint8_t> bytes(input.begin(), input.end());
  engine::RgbaImage image;
  std::string error;
  if (!engine::DecodePng(bytes, image, error)) {
    faults.Require(!error.empty(), "a refused picture gives no reason");
    return faults.Take();
  }
  faults.Require(image.width > 0 && image.height > 0, "a decoded picture has no pixels");
  // Widening before multiplying keeps the product from overflowing a 32-bit type: 65536 by 65536
  // pixels need 17179869184 bytes. A 2 by 3 picture needs 24.
  faults.Require(image.rgba.size() == size_t(image.width) * size_t(image.height) * 4u,
                 "the pixels are not width * height RGBA");
  return faults.Take();
}

std::string FontAtlasFile(std::string_view input, const EntryContext& /*context*/) {
  Faults faults;
  std::string error;
  const std::optional<engine::FontAtlas> atlas =
      engine::ParseFontAtlas(BytesOf(input), "fonts/fuzz.msfont", &error);
  if (!atlas) {
    faults.Require(StartsWith(error, "fonts/fuzz.msfont: "),
                   "a refused atlas's message must begin with the file name: " + error);
    return faults.Take();
  }
  // One byte a pixel: an atlas of 64 by 32 holds 2048.
  faults.Require(atlas->distance.size() == size_t(atlas->width) * size_t(atlas->height),
                 "the distance data is not width * height bytes");
  // Every field is read as written, so writing the atlas back gives the same bytes.
  const std::vector<uint8_t> again = engine::SerializeFontAtlas(*atlas);
  // Stricter than the level table's round trip, which compares values: here the bytes must match
  // the input, so a parser that accepted and ignored trailing bytes would fail.
  faults.Require(
      std::string_view(reinterpret_cast<const char*>(again.data()), again.size()) == input,
      "the atlas written back differs from the file");
  return faults.Take();
}

std::span<const Target> Targets() {
  // Static, so the returned span stays valid after the call. The size has to follow the rows: an
  // extra row does not compile, while a missing one would leave a last entry with no name and no
  // function.
  static constexpr std::array<Target, 10> kTargets = {{
      {"level_table", &LevelTable},
      {"saved_record", &SavedRecord},
      {"template", &TemplateText},
      {"preference_file", &PreferenceFile},
      {"run_code", &RunCode},
      {"ghost_book", &GhostBookText},
      {"ogg_clip", &OggClip},
      {"wav_clip", &WavClip},
      {"png_image", &PngImage},
      {"font_atlas", &FontAtlasFile},
  }};
  return kTargets;
}

}  // namespace fuzz
