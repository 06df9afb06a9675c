// A payload gives back exactly the value it was made with, as that type only, in every copy;
// small plain values (what the game's events carry every frame) cost no allocation.
#include "core/event_payload.h"

#include <gtest/gtest.h>

#include <any>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/math/vec.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "tests/support/allocation_counter.h"

namespace {

struct Widest {  // as large as a payload holds inline
  std::array<float, EventPayload::kInlineBytes / sizeof(float)> values{};
};
struct TooWide {
  std::array<float, EventPayload::kInlineBytes / sizeof(float) + 1> values{};
};

bool g_seen = false;  // keeps the copies below from being optimised away

template <class T>
bool Same(const T& a, const T& b) {
  if constexpr (std::is_trivially_copyable_v<T>) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  } else {
    return a == b;
  }
}

template <class T>
void ExpectHolds(const T& value, bool inline_held) {
  const EventPayload payload(value);
  ASSERT_NE(payload.Find<T>(), nullptr);
  EXPECT_TRUE(Same(*payload.Find<T>(), value));
  const EventPayload copy = payload;
  ASSERT_NE(copy.Find<T>(), nullptr);
  EXPECT_TRUE(Same(*copy.Find<T>(), value));
  EXPECT_NE(copy.Find<T>(), payload.Find<T>()) << "a copy holds a value of its own";
  // Of another type: nothing, and PayloadAs fails as a wrong any_cast would.
  EXPECT_EQ(payload.Find<double>(), nullptr);
  EXPECT_EQ(payload.Find<std::wstring>(), nullptr);
  EXPECT_THROW(PayloadAs<int>(payload), std::bad_any_cast);
  const size_t allocations = test_support::AllocationsDuring([&] {
    EventPayload made(value);
    for (int i = 0; i < 4; ++i) {
      EventPayload handed = made;  // what each handler of a dispatch gets
      g_seen = g_seen != handed.HasValue();
    }
  });
  if (inline_held) {
    EXPECT_EQ(allocations, 0u);
  } else {
    EXPECT_GT(allocations, 0u) << "held as std::any holds it";
  }
}

TEST(EventPayload, GivesBackItsValueAsItsOwnTypeOnly) {
  engine::World world;
  engine::SceneObject* object = world.CreateObject("Diamond");
  {
    SCOPED_TRACE("float");
    ExpectHolds(0.25f, true);
    EXPECT_EQ(PayloadAs<float>(EventPayload(0.25f)), 0.25f);
  }
  {
    SCOPED_TRACE("vector");
    ExpectHolds(engine::Vec2(3, -4), true);
    EXPECT_EQ(PayloadAs<engine::Vec2>(EventPayload(engine::Vec2(3, -4))), engine::Vec2(3, -4));
  }
  {
    SCOPED_TRACE("reference");
    const engine::Ref<engine::SceneObject> ref(object);
    ExpectHolds(ref, true);
    EXPECT_EQ(PayloadAs<engine::Ref<engine::SceneObject>>(EventPayload(ref)).Get(), object);
  }
  {
    SCOPED_TRACE("the widest plain value");
    Widest widest;
    widest.values.back() = 7.0f;
    ExpectHolds(widest, true);
    EXPECT_EQ(PayloadAs<Widest>(EventPayload(widest)).values.back(), 7.0f);
  }
  {
    SCOPED_TRACE("a plain value too wide");
    TooWide wide;
    wide.values.back() = 9.0f;
    ExpectHolds(wide, false);
    EXPECT_EQ(PayloadAs<TooWide>(EventPayload(wide)).values.back(), 9.0f);
  }
  {
    SCOPED_TRACE("a string");
    const std::string text(40, 'x');  // beyond a string's own inline buffer
    ExpectHolds(text, false);
    EventPayload payload(text);
    EventPayload copy = payload;
    EXPECT_EQ(PayloadAs<std::string>(copy), text);
  }
}

TEST(EventPayload, AnEmptyPayloadHoldsNothing) {
  const EventPayload empty;
  EXPECT_FALSE(empty.HasValue());
  EXPECT_EQ(empty.Find<float>(), nullptr);
  EXPECT_EQ(empty.Find<std::string>(), nullptr);
  EXPECT_THROW(PayloadAs<float>(empty), std::bad_any_cast);
}

}  // namespace
