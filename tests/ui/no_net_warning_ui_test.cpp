// The no-network warning draws at its own canvas order from its first frame on.
#include "ui/no_net_warning_ui.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_draw_list.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class NoNetWarningUITest : public UiFixture {};

TEST_F(NoNetWarningUITest, UsesItsOwnSortingOrderFromItsFirstFrame) {
  NoNetWarningUI* warning = Root().LoadUI<NoNetWarningUI>("UtilityUI/NoNetWarningUI");
  ASSERT_NE(warning, nullptr);
  warning->Show();
  engine::Canvas* canvas = warning->GetComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  // Showing the warning is not enough to switch its own order on, so a list collected before any
  // frame still has the inherited order 0.
  EXPECT_FALSE(canvas->overrideSorting);
  const auto inherited = engine::CollectUi(world);
  ASSERT_FALSE(inherited.empty());
  EXPECT_EQ(inherited.back().sortingOrder, 0);
  // The warning's first frame turns the override on, which is why the list is collected again
  // afterwards.
  world.Tick(kFrame);
  EXPECT_TRUE(canvas->overrideSorting);
  const auto own = engine::CollectUi(world);
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.back().sortingOrder, 100);
  // The text confirms that the entry with order 100 belongs to the warning.
  EXPECT_EQ(own.back().text, "No network connection");
}

}  // namespace
}  // namespace ui_test
