// The screen holder: find among its direct children, load by path, show.
#include "ui/ui_root.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "ui/game_start_ui.h"
#include "ui/gaming_ui.h"
#include "ui/loading_ui.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class UIRootTest : public UiFixture {};

TEST_F(UIRootTest, FindReturnsTheLowerChildIndexActiveOrNot) {
  UIRoot& root = Root();
  GamingUI* first = root.LoadUI<GamingUI>("UI/GamingUI");
  GamingUI* second = root.LoadUI<GamingUI>("UI/GamingUI");  // loading twice makes two screens
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(root.FindUI<GamingUI>(), first);
  first->Hide();
  EXPECT_EQ(root.FindUI<GamingUI>(), first);
  // Grandchildren are not searched.
  engine::SceneObject* holder = world.CreateObject("Holder", &root.Owner());
  engine::SceneObject* nested = world.CreateObject("Nested", holder);
  nested->AddComponent<GameStartUI>();
  EXPECT_EQ(root.FindUI<GameStartUI>(), nullptr);
}

TEST_F(UIRootTest, AScreenClosedThisFrameIsFoundUntilTheFrameEnds) {
  UIRoot& root = Root();
  GameStartUI* start = root.ShowUI<GameStartUI>("UI/GameStartUI");
  ASSERT_NE(start, nullptr);
  start->Close();
  EXPECT_EQ(root.FindUI<GameStartUI>(), start);
  world.Tick(kFrame);
  EXPECT_EQ(root.FindUI<GameStartUI>(), nullptr);
  // Shown again, it is a fresh screen.
  EXPECT_NE(root.ShowUI<GameStartUI>("UI/GameStartUI"), nullptr);
}

TEST_F(UIRootTest, LoadOfAMissingPathGivesNothingAndSaysNothing) {
  UIRoot& root = Root();
  const size_t children = root.Owner().ChildCount();
  engine::ScopedLogCapture log;
  EXPECT_EQ(root.LoadUI<GamingUI>("UI/NoSuchScreen"), nullptr);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(root.Owner().ChildCount(), children);
  // Showing through the helper names the path once and shows nothing.
  EXPECT_EQ(root.ShowUI<GamingUI>("UI/NoSuchScreen"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("\"UI/NoSuchScreen\""), std::string::npos) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("GamingUI"), std::string::npos) << log.Lines()[0];
}

TEST_F(UIRootTest, ShowFindsFirstAndLoadsOnlyWhenNoneIsLoaded) {
  UIRoot& root = Root();
  GamingUI* hud = root.ShowUI<GamingUI>("UI/GamingUI");
  ASSERT_NE(hud, nullptr);
  hud->Hide();
  EXPECT_FALSE(hud->Owner().ActiveSelf());
  EXPECT_EQ(root.ShowUI<GamingUI>("UI/GamingUI"), hud);
  EXPECT_TRUE(hud->Owner().ActiveSelf());
  EXPECT_EQ(hud->Owner().Parent(), &root.Owner());
  EXPECT_EQ(hud->Owner().SiblingIndex(), root.Owner().ChildCount() - 1);
  // A template whose root lacks the type: nothing to show.
  EXPECT_EQ(root.LoadUI<GamingUI>("UI/GameStartUI"), nullptr);
}

TEST_F(UIRootTest, LoadingScreenIsShownAndHiddenThroughTheHolder) {
  UIRoot& root = Root();
  root.HideLoadingUI();  // none loaded: nothing happens
  EXPECT_EQ(root.FindUI<LoadingUI>(), nullptr);
  root.ShowLoadingUI();
  LoadingUI* loading = root.FindUI<LoadingUI>();
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->Owner().ActiveSelf());  // its template is authored inactive
  root.HideLoadingUI();
  EXPECT_FALSE(loading->Owner().ActiveSelf());
  root.ShowLoadingUI();
  EXPECT_EQ(root.FindUI<LoadingUI>(), loading);
  EXPECT_TRUE(loading->Owner().ActiveSelf());
}

}  // namespace
}  // namespace ui_test
