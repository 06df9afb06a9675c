#include "core/game_event.h"

#include <gtest/gtest.h>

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
  void on_Float(EventPayload p) { journal->push_back(tag + "=" + std::to_string(PayloadAs<float>(p))); }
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

TEST_F(GameEventTest, RemovingTheCurrentEntrySkipsTheNextOne) {
  Receiver* a = Make("a");
  Receiver* b = Make("b");
  Receiver* c = Make("c");
  a->extra = [&] { Bus::Remove(GEvent::GameStart, EventHandler::Of(a, &Receiver::on_A)); };
  Bus::Add(GEvent::GameStart, EventHandler::Of(a, &Receiver::on_A));
  Bus::Add(GEvent::GameStart, EventHandler::Of(b, &Receiver::on_B));
  Bus::Add(GEvent::GameStart, EventHandler::Of(c, &Receiver::on_B));
  Bus::Dispatch(GEvent::GameStart);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.A", "c.B"}));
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
