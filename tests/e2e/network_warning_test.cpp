// The no-network warning at boot and its going away once the network is back.
#include <fstream>

#include "ui/no_net_warning_ui.h"
#include "whole_game.h"

namespace e2e {
namespace {

TEST_F(WholeGame, BootingOfflineWarnsWithTheFirstLevelAndHidesWithinASecondOfTheNetwork) {
  // The network comes back at 2.5 s, between two of the once-a-second checks.
  const std::filesystem::path input = data_dir_ / "network.jsonl";
  std::ofstream(input) << R"({"t": 2.5, "type": "network", "online": true})" << '\n';
  AppOptions options = Options();
  options.offline = true;
  options.input = input;
  Boot(options);

  ASSERT_TRUE(RunUntil([] { return Game::Instance() != nullptr; }, 3.0));
  EXPECT_NE(Shown<NoNetWarningUI>(), nullptr) << "shown in the frame that creates the first game";
  ASSERT_TRUE(RunUntil([this] { return Time() >= 2.5; }, 3.0));
  EXPECT_NE(Shown<NoNetWarningUI>(), nullptr) << "still offline until the next check";

  const double back = Time();
  ASSERT_TRUE(RunUntil([] { return Shown<NoNetWarningUI>() == nullptr; }, 3.0));
  EXPECT_LE(Time() - back, 1.0 + kFrame);
  EXPECT_NE(UIRoot::Instance().FindUI<NoNetWarningUI>(), nullptr) << "hidden, still loaded";
}

TEST_F(WholeGame, BootingOnlineShowsNoWarning) {
  Boot(Options());
  ASSERT_TRUE(RunUntil([] { return Game::Instance() != nullptr; }, 3.0));
  Frames(75);
  EXPECT_EQ(UIRoot::Instance().FindUI<NoNetWarningUI>(), nullptr);
}

}  // namespace
}  // namespace e2e
