// The day's level: proven the same way on every run, offered on the start screen, paying
// its reward without changing the saved level, its best run kept by date.
#include <functional>
#include <vector>

#include "game/daily_entry.h"
#include "runs/ghost_keeper.h"
#include "tools/daily_tool.h"
#include "whole_game.h"

namespace e2e {
namespace {

// The tests carry a level chosen for one fixed date from the shipped resources into a running
// game. ChooseDaily yields a DailyChoice whose accepted proof goes to OfferDaily directly, or
// becomes JSON text through DailyReportJson and goes to OfferReportedDaily. Each test chooses
// first, writes a save with level 7 and money 100, boots, waits for Ready, offers, and then clicks
// DailyBtn. That save is the baseline against which the first two tests measure what the day's
// level left behind.
constexpr const char* kDate = "2026-12-25";

TEST_F(WholeGame, TheDayLevelIsProvenAlikeAndPaysWithoutAdvancingTheLevel) {
  DailyChoice first;
  DailyChoice second;
  std::string error;
  ASSERT_TRUE(ChooseDaily(MS_RESOURCES_DIR, kDate, first, error)) << error;
  ASSERT_TRUE(ChooseDaily(MS_RESOURCES_DIR, kDate, second, error)) << error;
  // The proof is optional, so the test stops here when no candidate was accepted, before the
  // reference below reads it.
  ASSERT_TRUE(first.accepted.has_value());
  const runs::DailyProof& proof = *first.accepted;
  EXPECT_EQ(proof.candidate, second.accepted->candidate);
  EXPECT_EQ(proof.win_durations, second.accepted->win_durations);
  EXPECT_GE(proof.bot_wins, 8);
  EXPECT_FALSE(proof.idle_won);
  // Candidates count from 0 and the accepted one ends the search: if candidate 3 is accepted,
  // exactly three proofs, those of 0, 1 and 2, must stand in the refused list.
  EXPECT_EQ(first.refused.size(), static_cast<size_t>(proof.candidate));
  for (const runs::DailyProof& refused : first.refused) {
    EXPECT_FALSE(runs::DailyAccepted(refused)) << "candidate " << refused.candidate;
  }

  SaveBeforeBoot(R"({"money":100,"level":7})");
  GameApp& app = Boot(Options());
  EXPECT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 10.0));
  OfferDaily(app, proof);
  Frames(2);
  Click("DailyBtn");
  ASSERT_TRUE(PlayingDaily());
  BotOptions bot;
  // The result screen must stay up after the win, because the test itself leaves it through
  // SkipBtn.
  bot.answer_results = false;
  app.SetFrameHook(MakeBotHook(bot));
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Win; }, 200.0));
  Frames(2);
  Click("SkipBtn");
  // A save with no level reads as 0 and one with no money reads as 0, so a lost save fails both
  // checks instead of passing as unchanged.
  const nlohmann::json saved = nlohmann::json::parse(SavedText().value_or("{}"));
  EXPECT_EQ(saved.value("level", 0), 7) << "the day's level never changes the saved level";
  EXPECT_GT(saved.value("money", 0), 100) << "it pays its reward";
  EXPECT_FALSE(PlayingDaily()) << "the next game is the saved level";
  ASSERT_NE(GhostKeeper::Find(World()), nullptr);
  // The run is kept under a key built from the date, here daily-2026-12-25, not under a level
  // number.
  EXPECT_TRUE(GhostKeeper::Find(World())->Kept(std::string("daily-") + kDate).has_value());
}

TEST_F(WholeGame, LosingTheDayLevelNeverChangesTheSavedLevel) {
  DailyChoice choice;
  std::string error;
  ASSERT_TRUE(ChooseDaily(MS_RESOURCES_DIR, kDate, choice, error)) << error;
  ASSERT_TRUE(choice.accepted.has_value());
  SaveBeforeBoot(R"({"money":100,"level":7})");
  GameApp& app = Boot(Options());
  EXPECT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 10.0));
  OfferDaily(app, *choice.accepted);
  Frames(2);
  Click("DailyBtn");
  BotOptions idle;  // presses once and never steers: it loses the day's level
  idle.steer = false;
  idle.answer_results = false;
  app.SetFrameHook(MakeBotHook(idle));
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Lose; }, 200.0));
  Frames(2);
  // The idle hook stays installed across the retry, so the second attempt also runs to a loss
  // without being set up again.
  Click("RetryBtn");
  EXPECT_TRUE(PlayingDaily()) << "Retry plays the day's level again";
  ASSERT_TRUE(RunUntil([] { return State() == Game::State::Lose; }, 200.0));
  Frames(2);
  Click("SkipBtn");
  EXPECT_FALSE(PlayingDaily());
  const nlohmann::json saved = nlohmann::json::parse(SavedText().value_or("{}"));
  // The fallback here is 7, so a save that holds no level counts as unchanged; only a different
  // stored number fails.
  EXPECT_EQ(saved.value("level", 7), 7) << "skipping the day's level skips no level of the table";
}

// The web page proves the day's level in a worker and hands the game the proof's report:
// the game offers only the level that its own table draws for that candidate.
TEST_F(WholeGame, AReportedDayLevelIsOfferedOnlyWhenItIsTheLevelThisGameDraws) {
  DailyChoice choice;
  std::string error;
  ASSERT_TRUE(ChooseDaily(MS_RESOURCES_DIR, kDate, choice, error)) << error;
  ASSERT_TRUE(choice.accepted.has_value());
  const nlohmann::json report = nlohmann::json::parse(DailyReportJson(kDate, choice));
  // Indexing a missing key while editing would quietly create it, so this first shows that the
  // report holds the number where the cases below change it.
  ASSERT_EQ(report["level"]["candidate"], choice.accepted->candidate);

  struct Case {
    const char* what;
    // The text is built only when its case runs, inside that case's trace.
    std::function<std::string()> text;
    const char* why;  // a part of the refusal
  };
  // Wraps an edit into a function that applies it to its own copy of the report. The inner lambda
  // captures report and edit by value: the edit outlives the temporary passed in, and the original
  // report stays intact for the accepted offer at the end.
  const auto edited = [&report](const std::function<void(nlohmann::json&)>& edit) {
    return [report, edit] {
      nlohmann::json j = report;
      edit(j);
      return j.dump();
    };
  };
  // The cases go from text that is no report, through a bad date and a bad candidate number, to
  // well-formed reports whose contents differ. Valid numbers run from 0 to kDailyCandidates - 1,
  // so the count itself is already one too many.
  const std::vector<Case> refused = {
      {"not JSON", [] { return std::string("{\"date\": "); }, "not a JSON object"},
      {"a list", [] { return std::string("[]"); }, "not a JSON object"},
      {"no date", edited([](nlohmann::json& j) { j.erase("date"); }), "names no date"},
      {"no such day", edited([](nlohmann::json& j) { j["date"] = "2026-02-30"; }), "names no date"},
      {"nothing proved", edited([](nlohmann::json& j) { j["level"] = nullptr; }),
       "no candidate of 2026-12-25 proved"},
      {"a candidate past the last",
       edited([](nlohmann::json& j) { j["level"]["candidate"] = runs::kDailyCandidates; }),
       "not a candidate number"},
      {"a negative candidate", edited([](nlohmann::json& j) { j["level"]["candidate"] = -1; }),
       "not a candidate number"},
      {"a candidate as text", edited([](nlohmann::json& j) { j["level"]["candidate"] = "1"; }),
       "not a candidate number"},
      {"another candidate's number", edited([](nlohmann::json& j) {
         // Only the number moves on; the cells and the look stay those of the accepted candidate,
         // so number and contents no longer belong together.
         j["level"]["candidate"] = j["level"]["candidate"].get<int>() + 1;
       }),
       "is not the level this game draws"},
      {"a changed cell", edited([](nlohmann::json& j) { j["level"]["cells"][1] = "E_1"; }),
       "is not the level this game draws"},
      {"a cell fewer", edited([](nlohmann::json& j) { j["level"]["cells"].erase(1); }),
       "is not the level this game draws"},
      {"another look",
       edited([](nlohmann::json& j) { j["level"]["look"] = j["level"]["look"].get<int>() + 1; }),
       "is not the level this game draws"},
      {"another date's report", edited([](nlohmann::json& j) { j["date"] = "2026-12-26"; }),
       "is not the level this game draws"},
  };

  SaveBeforeBoot(R"({"money":100,"level":7})");
  GameApp& app = Boot(Options());
  EXPECT_TRUE(RunUntil([] { return State() == Game::State::Ready; }, 10.0));
  // All cases go to the same running game, so a refusal that left an offer behind would show at
  // once in DailyOffered.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_FALSE(OfferReportedDaily(app, c.text(), why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_FALSE(DailyOffered());
  }
  Frames(2);
  EXPECT_FALSE(engine::ScreenCentreOf(World(), "DailyBtn").has_value())
      << "no button while nothing is offered";

  std::string why;
  // The unedited report must still be accepted after all those refusals, which shows that the
  // edits caused them and that a refusal does not block a later offer.
  ASSERT_TRUE(OfferReportedDaily(app, report.dump(), why)) << why;
  EXPECT_EQ(DailyDate(), kDate);
  Frames(2);
  Click("DailyBtn");
  EXPECT_TRUE(PlayingDaily());
}

}  // namespace
}  // namespace e2e
