// The before-first-frame step: it runs once per component, in the order the components were
// created, at the start of the first step in which the component is live, before its first
// update; a component that waits switched off or on an inactive object (a pool's spare)
// keeps its place in that order for when it turns live.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "tests/support/case_name.h"
#include "tests/support/one_step.h"

namespace engine {
namespace {

// Notes its start and its updates; `on_start` and `on_update` run after the note.
class StartProbe : public Component {
  MS_COMPONENT(StartProbe)

 public:
  std::vector<std::string>* journal = nullptr;
  std::string tag;
  std::function<void()> on_start;
  std::function<void()> on_update;

 protected:
  void OnStart() override {
    journal->push_back(tag + ".start");
    if (on_start) on_start();
  }
  void OnUpdate() override {
    journal->push_back(tag + ".update");
    if (on_update) on_update();
  }
};

// How a probe waits before it is turned live.
enum class Waits {
  No,           // live from the start: starts in the first step
  SwitchedOff,  // created, then switched off before any step
  Deactivated,  // created, then its object deactivated before any step (a pool's spare)
  Inactive,     // added to an object that was never active: created when it activates
};

struct StartCase {
  std::string name;
  std::vector<Waits> probes;             // added in this order, tagged a, b, c…
  std::vector<int> turned_live;          // after one step, in this order (indices)
  std::vector<std::string> second_step;  // the starts of the step after that
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartOrder : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartOrder, FollowsCreationWhateverTheOrderOfTurningLive) {
  const StartCase& c = GetParam();
  std::vector<std::string> journal;
  World world;
  std::vector<StartProbe*> probes;
  for (size_t i = 0; i < c.probes.size(); ++i) {
    SceneObject* object = world.CreateObject("o" + std::to_string(i));
    if (c.probes[i] == Waits::Inactive) object->SetActive(false);
    auto* probe = object->AddComponent<StartProbe>();
    probe->journal = &journal;
    probe->tag = std::string(1, static_cast<char>('a' + i));
    if (c.probes[i] == Waits::SwitchedOff) probe->SetEnabled(false);
    if (c.probes[i] == Waits::Deactivated) object->SetActive(false);
    probes.push_back(probe);
  }
  test_support::TickOneStep(world, 0.1f);
  for (size_t i = 0; i < c.probes.size(); ++i) {
    const std::string started = probes[i]->tag + ".start";
    const bool did = std::find(journal.begin(), journal.end(), started) != journal.end();
    EXPECT_EQ(did, c.probes[i] == Waits::No) << started;
  }
  for (int i : c.turned_live) {
    probes[static_cast<size_t>(i)]->SetEnabled(true);
    probes[static_cast<size_t>(i)]->Owner().SetActive(true);
  }
  journal.clear();
  test_support::TickOneStep(world, 0.1f);
  std::vector<std::string> starts;
  for (const std::string& line : journal) {
    if (line.ends_with(".start")) starts.push_back(line);
  }
  EXPECT_EQ(starts, c.second_step);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartOrder,
    ::testing::Values(StartCase{"switched off, turned on last to first",
                                {Waits::SwitchedOff, Waits::SwitchedOff, Waits::SwitchedOff},
                                {2, 1, 0},
                                {"a.start", "b.start", "c.start"}},
                      StartCase{"pool spares activated last to first",
                                {Waits::Deactivated, Waits::Deactivated, Waits::Deactivated},
                                {1, 2, 0},
                                {"a.start", "b.start", "c.start"}},
                      StartCase{"spares around started ones",
                                {Waits::SwitchedOff, Waits::No, Waits::Deactivated, Waits::No},
                                {2, 0},
                                {"a.start", "c.start"}},
                      StartCase{"never active: created, and so placed, when it activates",
                                {Waits::Inactive, Waits::SwitchedOff, Waits::Inactive},
                                {2, 1, 0},
                                {"b.start", "c.start", "a.start"}},
                      StartCase{"one spare of many",
                                {Waits::Deactivated, Waits::Deactivated, Waits::Deactivated,
                                 Waits::Deactivated},
                                {2},
                                {"c.start"}}),
    [](const ::testing::TestParamInfo<StartCase>& info) {
      return test_support::IndexedCaseName(info, info.param.name);
    });

// Three probes created in the order early, middle, late, switched off through one step, so
// that the start queue has let them go.
struct Trio {
  std::vector<std::string> journal;
  World world;
  StartProbe* early = nullptr;
  StartProbe* middle = nullptr;
  StartProbe* late = nullptr;

  Trio() {
    early = Add("early");
    middle = Add("middle");
    late = Add("late");
    test_support::TickOneStep(world, 0.1f);
  }
  StartProbe* Add(const std::string& tag) {
    auto* probe = world.CreateObject(tag)->AddComponent<StartProbe>();
    probe->journal = &journal;
    probe->tag = tag;
    probe->SetEnabled(false);
    return probe;
  }
};

TEST(StartOrder, TurnedLiveByAStartItJoinsThePassOnlyBehindTheOneStarting) {
  Trio t;
  t.middle->SetEnabled(true);
  t.middle->on_start = [&] {
    t.early->SetEnabled(true);
    t.late->SetEnabled(true);
  };
  test_support::TickOneStep(t.world, 0.1f);
  // The late one starts in the same pass; the early one waits for the next step and is not
  // updated before it has started.
  EXPECT_EQ(t.journal, (std::vector<std::string>{"middle.start", "late.start", "middle.update",
                                                 "late.update"}));
  t.journal.clear();
  test_support::TickOneStep(t.world, 0.1f);
  EXPECT_EQ(t.journal, (std::vector<std::string>{"early.start", "early.update", "middle.update",
                                                 "late.update"}));
}

TEST(StartOrder, TurnedLiveDuringTheUpdatesItStartsAtTheNextStepBeforeItsFirstUpdate) {
  Trio t;
  t.middle->SetEnabled(true);
  test_support::TickOneStep(t.world, 0.1f);
  t.middle->on_update = [&] {
    t.late->SetEnabled(true);
    t.early->SetEnabled(true);
    t.middle->on_update = nullptr;
  };
  t.journal.clear();
  test_support::TickOneStep(t.world, 0.1f);
  // Live before the late one's turn in the update pass, but not started: no update yet.
  EXPECT_EQ(t.journal, (std::vector<std::string>{"middle.update"}));
  t.journal.clear();
  test_support::TickOneStep(t.world, 0.1f);
  EXPECT_EQ(t.journal, (std::vector<std::string>{"early.start", "late.start", "early.update",
                                                 "middle.update", "late.update"}));
}

TEST(StartOrder, SwitchedOnAndOffAcrossStepsItStartsOnceWhenFinallyLive) {
  Trio t;
  t.middle->SetEnabled(true);
  for (int i = 0; i < 3; ++i) {
    t.early->SetEnabled(true);
    t.early->SetEnabled(false);
    test_support::TickOneStep(t.world, 0.1f);
  }
  t.early->SetEnabled(true);
  t.early->SetEnabled(false);
  t.early->SetEnabled(true);
  t.journal.clear();
  test_support::TickOneStep(t.world, 0.1f);
  test_support::TickOneStep(t.world, 0.1f);
  EXPECT_EQ(t.journal, (std::vector<std::string>{"early.start", "early.update", "middle.update",
                                                 "early.update", "middle.update"}));
}

}  // namespace
}  // namespace engine
