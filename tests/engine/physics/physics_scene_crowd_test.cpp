// A crowd of swimmers of every shape, moving, jumping, switching and dying among volumes that
// also move, checked step by step against an exhaustive test of every pair with the same
// narrowphase: the scene's entries must be exactly those, in the same order, with the same
// fractions, contact points and normals.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/narrowphase.h"
#include "engine/physics/physics_scene.h"

namespace engine {
namespace {

// The test's own copy of one proxy: each change made to the scene is repeated here, so that
// Reference can work out the result without asking the scene.
struct Tracked {
  ProxyId id;
  Shape shape;
  // Kept apart from the shape because MoveTo places the ends again from the centre; taking it from
  // ends already rounded could differ in the last bit, and Same allows no difference.
  Vec3 halfAxis{0.0f};  // a capsule's, as last given whole: what MoveTo keeps
  Vec3 previousCenter{0.0f};
  bool body = false;
  // Stays set while `body` is switched off for a while, so a dead proxy is replaced by one of its
  // original kind.
  bool swimmer = false;  // made as a body
  bool trigger = false;
  bool enabled = true;
  uint64_t userData = 0;
  uint64_t order = 0;  // creation order
};

// What the scene should report, computed from every pair.
class Reference {
 public:
  explicit Reference(bool bodyBodyPairs) : bodyBodyPairs_(bodyBodyPairs) {}

  // Tests each pair where it stands after the moves, reports those not touching after the previous
  // call, then keeps the new touching set and centres for the next one. The pointers in `found`
  // hold because `all` is not resized in here.
  std::vector<ContactEvent> Step(std::vector<Tracked>& all) {
    std::set<std::pair<uint64_t, uint64_t>> touching;
    struct Found {
      const Tracked* a;
      const Tracked* b;
      Vec3 motion;
    };
    std::vector<Found> found;
    for (const Tracked& a : all) {
      if (!a.body || !a.enabled) continue;
      for (const Tracked& b : all) {
        if (&a == &b || !b.enabled) continue;
        // A volume is never `a`. Two bodies would turn up twice, so only the turn with the older
        // one as `a` counts.
        if (b.body && (!bodyBodyPairs_ || b.order < a.order)) continue;
        // The motion of `a` as seen from `b`: if `a` moved 1.0 along x and `b` 0.25, this is 0.75,
        // and `b` can be treated as still.
        const Vec3 motion =
            (ShapeCenter(a.shape) - a.previousCenter) - (ShapeCenter(b.shape) - b.previousCenter);
        ConvexCore swept = MakeCore(a.shape);
        // Shapes are held at the end of the step, so the sweep runs backwards to where the step
        // began.
        swept.sweep = -motion;
        if (!Touch(swept, MakeCore(b.shape))) continue;
        touching.insert({a.userData, b.userData});
        found.push_back({&a, &b, motion});
      }
    }
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
      return x.a->order != y.a->order ? x.a->order < y.a->order : x.b->order < y.b->order;
    });
    std::vector<ContactEvent> events;
    for (const Found& f : found) {
      // The key has an order: if 41 and 42 touch as bodies and 41 becomes a volume, the pair turns
      // from (41, 42) into (42, 41) and counts as a new entry.
      if (touching_.count({f.a->userData, f.b->userData}) != 0) continue;
      ContactEvent e;
      e.a = f.a->id;
      e.b = f.b->id;
      e.userDataA = f.a->userData;
      e.userDataB = f.b->userData;
      e.trigger = f.a->trigger || f.b->trigger;
      const ConvexCore a = MakeCore(f.a->shape);
      const ConvexCore b = MakeCore(f.b->shape);
      float fraction = 0.0f;
      // A trigger gets a fraction only; its points and normal keep their defaults, which Same
      // compares too.
      if (e.trigger) {
        fraction = FirstContactFraction(a, f.motion, b);
      } else {
        const Contact c = FirstContact(a, f.motion, b);
        fraction = c.fraction;
        e.points = c.points;
        e.pointCount = c.pointCount;
        e.normal = c.normal;
      }
      // Negative values and NaN both fail the comparison and become 0; anything above 1 becomes 1.
      e.fraction = fraction >= 0.0f ? std::fmin(fraction, 1.0f) : 0.0f;
      events.push_back(e);
    }
    // Must be stable: entries with equal fractions, such as several at 0, stay in creation order.
    std::stable_sort(
        events.begin(), events.end(),
        [](const ContactEvent& x, const ContactEvent& y) { return x.fraction < y.fraction; });
    // Replaced only after the entries are picked. Pairs that have parted drop out, so meeting
    // again is a new entry.
    touching_ = std::move(touching);
    for (Tracked& t : all) t.previousCenter = ShapeCenter(t.shape);
    return events;
  }

  // Switching off or destroying forgets the pairs at once.
  void Forget(uint64_t userData) {
    std::erase_if(touching_, [userData](const auto& pair) {
      return pair.first == userData || pair.second == userData;
    });
  }

 private:
  bool bodyBodyPairs_;
  // Holds userData, not pointers, since Tracked elements move when the vector erases or grows.
  std::set<std::pair<uint64_t, uint64_t>> touching_;
};

// The real part is at least 0.5, so the quaternion can never be zero.
Quat RandomRotation(std::mt19937& random) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  return Quat(unit(random) + 1.5f, unit(random), unit(random), unit(random));
}

Shape RandomShape(std::mt19937& random, Vec3 center, float size) {
  std::uniform_real_distribution<float> unit(0.2f, 1.0f);
  switch (random() % 3) {
    case 0:
      return ShapeSphere{center, size * unit(random)};
    case 1: {
      const Vec3 half(size * unit(random), size * unit(random), size * unit(random));
      return CapsuleFromAxis(center, half, glm::length(half), 0.5f * size * unit(random));
    }
    default:
      return ShapeBox{center, Vec3(size * unit(random), size * unit(random), 0.3f * size),
                      RandomRotation(random)};
  }
}

// Each capsule end is rounded on its own, which can change the half axis slightly; callers take it
// afresh afterwards.
Shape Moved(const Shape& shape, Vec3 by) {
  Shape moved = shape;
  std::visit(
      [by](auto& s) {
        // Decided at compile time, because a capsule has two ends and no `center` member.
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, ShapeCapsule>) {
          s.a += by;
          s.b += by;
        } else {
          s.center += by;
        }
      },
      moved);
  return moved;
}

Vec3 HalfAxisOf(const Shape& shape) {
  const auto* capsule = std::get_if<ShapeCapsule>(&shape);
  return capsule != nullptr ? 0.5f * (capsule->b - capsule->a) : Vec3(0.0f);
}

// The shape MoveTo gives: the same, its centre at `center`.
Shape PlacedAt(const Shape& shape, Vec3 halfAxis, Vec3 center) {
  Shape placed = shape;
  std::visit(
      [&](auto& s) {
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, ShapeCapsule>) {
          s.a = center - halfAxis;
          s.b = center + halfAxis;
        } else {
          s.center = center;
        }
      },
      placed);
  return placed;
}

// Prints six decimals, so two entries that Same tells apart can still read alike.
std::string Describe(const ContactEvent& e) {
  std::string text = std::to_string(e.userDataA) + "-" + std::to_string(e.userDataB) + " at " +
                     std::to_string(e.fraction) + (e.trigger ? " trigger" : " solid");
  for (int i = 0; i < e.pointCount; ++i) {
    const Vec3 p = e.points[static_cast<size_t>(i)];
    text +=
        " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
  }
  return text;
}

// Floats are compared exactly, with no tolerance: both sides must feed the same numbers to the
// narrowphase.
bool Same(const ContactEvent& x, const ContactEvent& y) {
  return x.a == y.a && x.b == y.b && x.userDataA == y.userDataA && x.userDataB == y.userDataB &&
         x.trigger == y.trigger && x.fraction == y.fraction && x.pointCount == y.pointCount &&
         x.normal == y.normal && x.points == y.points;
}

class CrowdAgainstEveryPair : public ::testing::TestWithParam<bool> {};

TEST_P(CrowdAgainstEveryPair, EntriesMatchStepByStep) {
  const bool bodyBodyPairs = GetParam();
  PhysicsSceneOptions options;
  options.bodyBodyPairs = bodyBodyPairs;
  // A volume sphere can be 3 across, wider than one cell.
  options.cellSize = 2.0f;
  PhysicsScene scene(options);
  Reference reference(bodyBodyPairs);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(-3.0f, 3.0f);
  std::uniform_real_distribution<float> wobble(-0.3f, 0.3f);
  std::vector<Tracked> all;
  uint64_t nextUserData = 1;
  // Returns nothing because ASSERT_TRUE needs a void function; a failure leaves only this lambda,
  // not the test.
  const auto add = [&](bool body, Vec3 at, float size) {
    Tracked t;
    t.shape = RandomShape(random, at, size);
    t.halfAxis = HalfAxisOf(t.shape);
    t.body = body;
    t.swimmer = body;
    t.trigger = random() % 3 != 0;
    t.userData = nextUserData++;
    t.order = t.userData;
    // A newborn has no motion in its first step.
    t.previousCenter = ShapeCenter(t.shape);
    ProxyDesc desc;
    desc.shape = t.shape;
    desc.body = body;
    desc.trigger = t.trigger;
    desc.userData = t.userData;
    t.id = scene.Create(desc);
    ASSERT_TRUE(t.id);
    all.push_back(t);
  };
  for (int i = 0; i < 40; ++i)
    add(false, Vec3(across(random), across(random), across(random)), 1.5f);
  for (int i = 0; i < 60; ++i)
    add(true, Vec3(across(random), across(random), across(random)), 0.4f);

  size_t entries = 0;
  for (int step = 0; step < 400; ++step) {
    for (size_t i = 0; i < all.size(); ++i) {
      Tracked& t = all[i];
      const unsigned roll = random() % 100;
      // Also holds for a swimmer currently turned into a volume, so it mostly stands still until a
      // roll of 7 turns it back.
      if (!t.body && roll >= 10) continue;  // most volumes stand still
      if (roll < 2) {                       // a jump across the water
        t.shape = Moved(t.shape, Vec3(across(random), across(random), across(random)));
        t.halfAxis = HalfAxisOf(t.shape);
        ASSERT_TRUE(scene.Teleport(t.id, t.shape));
        // A teleport is no sweep: with the previous centre moved along, nothing in between is
        // touched.
        t.previousCenter = ShapeCenter(t.shape);
      } else if (roll < 4) {  // a long frame: a long sweep
        // Up to 2.4 along z, more than a whole cell in one step.
        t.shape = Moved(t.shape, Vec3(3.0f * wobble(random), 0, 8.0f * wobble(random)));
        t.halfAxis = HalfAxisOf(t.shape);
        ASSERT_TRUE(scene.SetShape(t.id, t.shape));
      } else if (roll < 6) {
        t.enabled = !t.enabled;
        ASSERT_TRUE(scene.SetEnabled(t.id, t.enabled));
        if (!t.enabled) reference.Forget(t.userData);
        if (t.enabled) {  // switched on again, it appears where it stands
          t.previousCenter = ShapeCenter(t.shape);
          t.halfAxis = HalfAxisOf(t.shape);
          ASSERT_TRUE(scene.Teleport(t.id, t.shape));
        }
      } else if (roll < 7) {  // a new shape of another kind
        t.shape = RandomShape(random, ShapeCenter(t.shape), t.body ? 0.4f : 1.5f);
        t.halfAxis = HalfAxisOf(t.shape);
        ASSERT_TRUE(scene.SetShape(t.id, t.shape));
      } else if (roll < 8 && t.swimmer) {  // a swimmer turned into a volume for a while, or back
        t.body = !t.body;
        ASSERT_TRUE(scene.SetBody(t.id, t.body));
      } else if (roll < 9) {
        t.trigger = !t.trigger;
        ASSERT_TRUE(scene.SetTrigger(t.id, t.trigger));
      } else if (roll < 55) {
        t.shape = Moved(t.shape, Vec3(wobble(random), wobble(random), wobble(random)));
        t.halfAxis = HalfAxisOf(t.shape);
        ASSERT_TRUE(scene.SetShape(t.id, t.shape));
      } else {  // a move alone, by the centre
        const Vec3 to = ShapeCenter(t.shape) + Vec3(wobble(random), wobble(random), wobble(random));
        // `halfAxis` is left alone here, as MoveTo gives no new one.
        t.shape = PlacedAt(t.shape, t.halfAxis, to);
        ASSERT_TRUE(scene.MoveTo(t.id, to));
      }
    }
    // Now and then one dies and another is born.
    if (step % 7 == 3) {
      const size_t dying = random() % all.size();
      ASSERT_TRUE(scene.Destroy(all[dying].id));
      reference.Forget(all[dying].userData);
      // Read before the erase, after which this index means another proxy.
      const bool body = all[dying].swimmer;
      all.erase(all.begin() + static_cast<std::ptrdiff_t>(dying));
      add(body, Vec3(across(random), across(random), across(random)), body ? 0.4f : 1.5f);
    }
    const std::vector<ContactEvent> expected = reference.Step(all);
    const std::span<const ContactEvent> got = scene.Step();
    // Sizes come first, as the loop indexes both lists.
    ASSERT_EQ(got.size(), expected.size()) << "step " << step;
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_TRUE(Same(got[i], expected[i]))
          << "step " << step << ", entry " << i << ": " << Describe(got[i]) << " instead of "
          << Describe(expected[i]);
    }
    entries += got.size();
  }
  // Without this, a crowd that never touched would pass with empty lists.
  EXPECT_GT(entries, 200u);  // the crowd really meets things
}

INSTANTIATE_TEST_SUITE_P(PhysicsScene, CrowdAgainstEveryPair, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithBodyPairs")
                                             : std::string("BodiesAgainstVolumes");
                         });

}  // namespace
}  // namespace engine
