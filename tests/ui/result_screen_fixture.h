#pragma once
// A level in play on the screens' test content: the screen holder, the win performance and
// a game created for a saved level, ready for a result screen.

#include <optional>
#include <string>

#include "engine/platform/preference_store.h"
#include "engine/runtime/runtime.h"
#include "game/game.h"
#include "game/user.h"
#include "ui_fixture.h"

namespace ui_test {

// The save key of the test content's settings ("UiTest").
inline constexpr const char* kSaveKey = "UiTest_SAVE_DATA";

class ResultScreenFixture : public UiFixture {
 protected:
  // A game for saved level `level`, with its counters set as a finished run left them.
  Game& StartLevel(int32_t level, int32_t diamonds, int32_t endless, int32_t money = 0) {
    Root();
    engine::InstantiatePath(world, "Prefab/WinPerform");
    User::Instance().SetData(GameData{money, level});
    Game* game = Game::CreateGame(level);
    EXPECT_NE(game, nullptr);
    game->RunTimeData().Diamonds = diamonds;
    game->RunTimeData().EndLessPos = endless;
    world.Tick(kFrame);
    return *game;
  }
  static std::optional<std::string> Saved() { return engine::Preferences().Get(kSaveKey); }
  static std::string GameName() {
    Game* game = Game::Instance();
    return game != nullptr ? game->Owner().Name() : "(none)";
  }
};

}  // namespace ui_test
