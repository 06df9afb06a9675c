// The flash of a gate that fires and the pop of the swarm's count are drawing only: a level
// played with them and the same level played with them switched off give the same trace.
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/scene/scene_object.h"
#include "swarm/count_pop.h"
#include "track/gate_flash.h"
#include "whole_game.h"

namespace e2e {
namespace {

void VisitTree(engine::SceneObject& object, const std::function<void(engine::SceneObject&)>& f) {
  f(object);
  for (size_t i = 0; i < object.ChildCount(); ++i) VisitTree(*object.Child(i), f);
}

class DrawingOnly : public WholeGame {
 protected:
  // Plays level 1 with the bot for `frames` frames; the trace it wrote. With `effects` off,
  // every flash and pop is switched off before it can act.
  std::string Play(bool effects, int frames) {
    SaveBeforeBoot(R"({"money":0,"level":1})");
    AppOptions options = Options();
    options.trace = data_dir_ / (effects ? "with.jsonl" : "without.jsonl");
    BotOptions bot;
    bot.retries = 0;
    BootWithBot(options, bot);
    for (int i = 0; i < frames; ++i) {
      for (engine::SceneObject* root : World().Roots()) {
        VisitTree(*root, [&](engine::SceneObject& object) {
          if (auto* flash = object.GetComponent<GateFlash>()) {
            flash->SetEnabled(effects);
            if (flash->Elapsed() >= 0.0f) ++flashes_;
          }
          if (auto* pop = object.GetComponent<CountPop>()) {
            pop->SetEnabled(effects);
            if (pop->Owner().LocalScale().x > 1.0f) ++pops_;
          }
        });
      }
      Frame();
    }
    app_.reset();  // closes the trace
    return ReadAll(options.trace);
  }

  int flashes_ = 0;
  int pops_ = 0;
};

TEST_F(DrawingOnly, GateFlashAndCountPopChangeNoRuleState) {
  constexpr int kFrames = 30 * 40;  // through the gates and the finale of level 1
  const std::string with = Play(true, kFrames);
  EXPECT_GT(flashes_, 0) << "no gate flashed";
  EXPECT_GT(pops_, 0) << "the count never popped";
  flashes_ = pops_ = 0;
  const std::string without = Play(false, kFrames);
  EXPECT_EQ(flashes_, 0);
  EXPECT_EQ(pops_, 0);
  ASSERT_FALSE(with.empty());
  EXPECT_NE(with.find("\"state\":\"Runing\""), std::string::npos) << "the run never started";
  EXPECT_EQ(with, without) << "switching the flash and the pop off changed the game";
}

}  // namespace
}  // namespace e2e
