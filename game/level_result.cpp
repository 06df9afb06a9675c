#include "game/level_result.h"

#include "core/saturating.h"
#include "game/daily_entry.h"
#include "game/game.h"
#include "game/user.h"

namespace level_result {

int32_t WinReward() {
  const Game* game = Game::Instance();
  if (game == nullptr) return 0;
  const GameRunTimeData& run = game->RunTimeData();
  // The level as saved, before the result advances it.
  return SaturatingMultiply(SaturatingAdd(run.Diamonds, User::Instance().Data().level),
                            run.EndLessPos);
}

void CollectWin(int32_t reward) {
  User& user = User::Instance();
  if (!PlayingDaily()) user.AdvanceLevel();
  user.AddMoney(reward);
  user.save();
  Game::CreateGame(user.Data().level);
}

void SkipLevel() {
  User& user = User::Instance();
  if (!PlayingDaily()) {
    user.AdvanceLevel();  // the money stays
    user.save();
  }
  Game::CreateGame(user.Data().level);
}

void Retry() {
  if (PlayingDaily() && DailyOffered()) {
    StartDaily();
    return;
  }
  Game::CreateGame(User::Instance().Data().level);  // the same level; nothing is saved
}

}  // namespace level_result
