#include "core/game_event.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/math/vec.h"

namespace {

class Receiver : public engine::Component {
  MS_COMPONENT(Receiver)
  std::vector<std::string>* journal = nullptr;
  std::string tag;
  std::function<void()> extra;
  void on_A(EventPayload) {
    journal->push_back(tag + ".A");
    if (extra) extra();
  }
  void on_B(EventPayload) { journal->push_back(tag + ".B"); }
  void on_Float(EventPayload p) {
    journal->push_back(tag + "=" + std::to_string(PayloadAs<float>(p)));
  }
};

class GameEventTest : public ::testing::Test {
 protected:
  Receiver* Make(const std::string& tag) {
    auto* r = world.CreateObject(tag)->AddComponent<Receiver>();
    r->journal = &journal;
    r->tag = tag;
    return r;
  }
  std::vector<std::string> journal;  // outlives the world
  engine::World world;
};

using Bus = GameEvent<GEvent>;

TEST_F(GameEventTest, IdsCountFromOneAcrossKeys) {
  Receiver* r = Make("r");
  EXPECT_EQ(Bus::Add(GEvent::GameStart, EventHandler::Of(r, &Receiver::on_A)), 1);
  EXPECT_EQ(Bus::Add(GEvent::GameReady, EventHandler::Of(r, &Receiver::on_A)), 2);
  EXPECT_EQ(Bus::Add(GEvent::GameStart, EventHandler::Of(r, &Receiver::on_B)), 3);
}

TEST_F(GameEventTest, AFreshWorldHasAFreshBus) {
  Receiver* r = Make("r");
  Bus::Add(GEvent::GameStart, EventHandler::Of(r, &Receiver::on_A));
  engine::World next;
  EXPECT_FALSE(Bus::HasList(GEvent::GameStart));
}

TEST_F(GameEventTest, HandlerAddedTwiceIsCalledTwiceAndRemovedOnceByEquality) {
  Receiver* r = Make("r");
  Receiver* other = Make("o");
  Bus::Add(GEvent::GameStart, EventHandler::Of(r, &Receiver::on_A));
  Bus::Add(GEvent::GameStart, EventHandler::Of(r, &Receiver::on_A));
  Bus::Add(GEvent::GameStart, EventHandler::Of(other, &Receiver::on_A));
  Bus::Dispatch(GEvent::GameStart);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.A", "r.A", "o.A"}));
  journal.clear();
  // Built afresh: same receiver and method -> equal. Another receiver's is not removed.
  Bus::Remove(GEvent::GameStart, EventHandler::Of(r, &Receiver::on_A));
  Bus::Remove(GEvent::GameStart, EventHandler::Of(other, &Receiver::on_B));
  const auto entries = Bus::Entries(GEvent::GameStart);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, 2);  // the earlier entry went
  Bus::Dispatch(GEvent::GameStart);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.A", "o.A"}));
}

TEST_F(GameEventTest, HandlerAddedDuringDispatchIsCalledInIt) {
  Receiver* r = Make("r");
  Receiver* late = Make("late");
  r->extra = [&] {
    if (Bus::Entries(GEvent::GameStart).size() < 2) {
      Bus::Add(GEvent::GameStart, EventHandler::Of(late, &Receiver::on_B));
    }
  };
  Bus::Add(GEvent::GameStart, EventHandler::Of(r, &Receiver::on_A));
  Bus::Dispatch(GEvent::GameStart);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.A", "late.B"}));
}

// Removals during a dispatch, by equality and by id: the entries that were registered when
// the dispatch began are called unless removed before their turn, and a removal never
// makes another entry skipped. The list afterwards holds exactly the entries not removed.
TEST_F(GameEventTest, RemovalDuringDispatchSkipsOnlyTheRemovedEntries) {
  struct Case {
    const char* name;
    // Which receiver's handler (a, b or c) the first handler "a" removes, and how.
    char removes;
    bool by_id;
    std::vector<std::string> called;
    std::string left;  // the receivers whose entries are still registered afterwards
  };
  const std::vector<Case> cases = {
      {"itself by equality", 'a', false, {"a.A", "b.B", "c.B"}, "bc"},
      {"itself by id", 'a', true, {"a.A", "b.B", "c.B"}, "bc"},
      {"the next one", 'b', false, {"a.A", "c.B"}, "ac"},
      {"the last one by id", 'c', true, {"a.A", "b.B"}, "ab"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (const auto& e : Bus::Entries(GEvent::GameStart)) Bus::Remove(e.id);
    journal.clear();
    Receiver* a = Make("a");
    Receiver* b = Make("b");
    Receiver* c = Make("c");
    std::map<char, std::pair<Receiver*, int32_t>> registered;
    registered['a'] = {a, Bus::Add(GEvent::GameStart, EventHandler::Of(a, &Receiver::on_A))};
    registered['b'] = {b, Bus::Add(GEvent::GameStart, EventHandler::Of(b, &Receiver::on_B))};
    registered['c'] = {c, Bus::Add(GEvent::GameStart, EventHandler::Of(c, &Receiver::on_B))};
    a->extra = [&] {
      const auto [receiver, id] = registered[test.removes];
      if (test.by_id) {
        Bus::Remove(id);
      } else {
        Bus::Remove(
            GEvent::GameStart,
            EventHandler::Of(receiver, test.removes == 'a' ? &Receiver::on_A : &Receiver::on_B));
      }
    };
    Bus::Dispatch(GEvent::GameStart);
    EXPECT_EQ(journal, test.called);
    std::string left;
    for (const auto& e : Bus::Entries(GEvent::GameStart)) {
      for (const auto& [tag, entry] : registered) {
        if (entry.second == e.id) left += tag;
      }
    }
    EXPECT_EQ(left, test.left);
    // The next dispatch calls what is left, once each.
    journal.clear();
    Bus::Dispatch(GEvent::GameStart);
    EXPECT_EQ(journal.size(), test.left.size());
  }
}

// A handler that dispatches its own key again, and removes itself there: the inner and the
// outer dispatch both go on with the others, and the failure of a later handler still
// leaves the list clean.
TEST_F(GameEventTest, NestedDispatchAndFailureKeepTheListConsistent) {
  Receiver* a = Make("a");
  Receiver* b = Make("b");
  bool nested = false;
  a->extra = [&] {
    if (nested) return;
    nested = true;
    Bus::Remove(GEvent::GameStart, EventHandler::Of(a, &Receiver::on_A));
    Bus::Dispatch(GEvent::GameStart);  // a is gone already: only b
  };
  Bus::Add(GEvent::GameStart, EventHandler::Of(a, &Receiver::on_A));
  Bus::Add(GEvent::GameStart, EventHandler::Of(b, &Receiver::on_B));
  Bus::Dispatch(GEvent::GameStart);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.A", "b.B", "b.B"}));
  ASSERT_EQ(Bus::Entries(GEvent::GameStart).size(), 1u);

  // A handler removes itself and the next one fails: the removal still takes effect.
  Receiver* f = Make("f");
  journal.clear();
  b->extra = nullptr;
  Bus::Add(GEvent::GameLevelProcessUpdate, EventHandler::Of(f, &Receiver::on_A));
  Bus::Add(GEvent::GameLevelProcessUpdate, EventHandler::Of(b, &Receiver::on_Float));
  f->extra = [&] {
    Bus::Remove(GEvent::GameLevelProcessUpdate, EventHandler::Of(f, &Receiver::on_A));
  };
  EXPECT_THROW(Bus::Dispatch(GEvent::GameLevelProcessUpdate, EventPayload(std::string("x"))),
               std::bad_any_cast);
  const auto left = Bus::Entries(GEvent::GameLevelProcessUpdate);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].action, EventHandler::Of(b, &Receiver::on_Float));
}

TEST_F(GameEventTest, EmptiedKeyKeepsItsListAndDispatchDoesNothing) {
  Receiver* r = Make("r");
  const int id = Bus::Add(GEvent::GameStart, EventHandler::Of(r, &Receiver::on_A));
  Bus::Remove(id);
  Bus::Remove(999);  // unknown ids change nothing
  EXPECT_TRUE(Bus::HasList(GEvent::GameStart));
  Bus::Dispatch(GEvent::GameStart);
  Bus::Dispatch(GEvent::GameWin);  // never had a handler
  EXPECT_TRUE(journal.empty());
}

TEST_F(GameEventTest, ValuePayloadReachesEveryHandlerAndWrongTypeFailsInReceiver) {
  Receiver* a = Make("a");
  Receiver* b = Make("b");
  Bus::Add(GEvent::GameLevelProcessUpdate, EventHandler::Of(a, &Receiver::on_Float));
  Bus::Add(GEvent::GameLevelProcessUpdate, EventHandler::Of(b, &Receiver::on_Float));
  Bus::Dispatch(GEvent::GameLevelProcessUpdate, EventPayload(0.5f));
  EXPECT_EQ(journal, (std::vector<std::string>{"a=0.500000", "b=0.500000"}));
  journal.clear();
  // A failure leaves Dispatch at once: the later handler is not called.
  EXPECT_THROW(Bus::Dispatch(GEvent::GameLevelProcessUpdate, EventPayload(engine::Vec2(1, 2))),
               std::bad_any_cast);
  EXPECT_TRUE(journal.empty());
}

TEST_F(GameEventTest, DestroyedReceiverIsSkippedAndKeepsItsEntry) {
  Receiver* dead = Make("dead");
  Receiver* alive = Make("alive");
  Bus::Add(GEvent::GameStart, EventHandler::Of(dead, &Receiver::on_A));
  Bus::Add(GEvent::GameStart, EventHandler::Of(alive, &Receiver::on_A));
  world.DestroyNow(&dead->Owner());
  world.Tick(0.1f);  // the memory is really gone now
  Bus::Dispatch(GEvent::GameStart);
  EXPECT_EQ(journal, (std::vector<std::string>{"alive.A"}));
  EXPECT_EQ(Bus::Entries(GEvent::GameStart).size(), 2u);
}

}  // namespace
