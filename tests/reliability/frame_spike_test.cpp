// A level's outcome does not depend on the display frame time. The same short level of
// real cells as authored (rows of two gates side by side, a barrier, obstacles at the
// swarm's edge, a tentacle) is played with the same seed by a player who presses, leans a
// little to the left and then holds still, at display frame times from 1/120 s to the 1/3 s clamp.
// At every frame time the same gates fire, each leaving the swarm at the same size, and the barrier
// takes its members; and at no frame time does a member's centre cross a gate, a barrier or a
// hazard that is still armed without the volume reacting to its entry (the physics sweeps
// each step's motion, so a long frame cannot step over a thin volume).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/colliders/collider.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "game/game.h"
#include "game/level_config.h"
#include "game/runway.h"
#include "reliability_support.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "track/door.h"
#include "track/hymen.h"
#include "track/obstacle.h"
#include "track/tentacle.h"

namespace reliability {
namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

constexpr uint64_t kSeed = 3;
constexpr size_t kFaultsKept = 10;
// Past the last cell's hazards the level has nothing more to decide.
constexpr double kGameSecondsLimit = 120.0;

// The saved level 1 plays entry 1 (a table needs two entries for the level cycle).
LevelConfig ShortLevel() {
  LevelData level;
  level.SceneId = 1;
  for (const char* cell : {"1_01", "1_02", "1_04", "1_05", "1_03"}) level.Cell.push_back({{cell}});
  LevelConfig table;
  level.ID = 1;
  table.Level.push_back(level);
  level.ID = 2;
  table.Level.push_back(level);
  return table;
}

// The centre of a member's sphere collider, in world space.
constexpr float kMemberRadius = 0.35f;
Vec3 MemberCentre(const Sperm& member) {
  return member.Owner().TransformPoint(Vec3(0.0f, 0.5f, 0.0f));
}

// Whether the segment from `a` to `b` (world) passes through the box `size` centred at
// `centre` in `object`'s space.
bool SegmentCrossesBox(const SceneObject& object, Vec3 centre, Vec3 size, Vec3 a, Vec3 b) {
  const Vec3 p = object.InverseTransformPoint(a) - centre;
  const Vec3 q = object.InverseTransformPoint(b) - centre;
  const Vec3 half = size * 0.5f;
  float enter = 0.0f;
  float leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float d = q[axis] - p[axis];
    if (std::abs(d) < 1e-7f) {
      if (std::abs(p[axis]) > half[axis]) return false;
      continue;
    }
    float t0 = (-half[axis] - p[axis]) / d;
    float t1 = (half[axis] - p[axis]) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

// One thing on the track that must react to a member's entry.
struct Volume {
  enum class Kind { Gate, Barrier, Obstacle, Tentacle };
  Kind kind = Kind::Gate;
  std::string name;
  Ref<SceneObject> object;
  Ref<engine::BoxCollider> box;
  Ref<Door> door;
  Ref<Hymen> barrier;
  Ref<Tentacle> tentacle;
  bool entered = false;   // gates, barriers and tentacles act on their first entry only
  bool reported = false;  // its outcome is in the events
  bool reached = false;   // obstacles: a member has come to its near side
};

// What the physics decided, in the order it happened.
struct Outcome {
  // "gate 1_01/Track/Gates1/Left +5 -> 6": the swarm's size right after the gate fired, after
  // a tentacle struck, after a barrier broke, and once the swarm has passed an obstacle (or
  // died there); "swarm N" at the end.
  std::vector<std::string> events;
  std::vector<std::string> faults;  // a member passed an armed volume unseen
};

class LevelObserver {
 public:
  void Observe(Game& game) {
    if (game_.Get() == &game) return;
    game_ = &game;
    volumes_.clear();
    const Runway* runway = game.GetRunway();
    if (runway == nullptr) return;
    for (const Ref<RunwayCell>& cell : runway->Cells) {
      if (cell) Collect(cell->Owner(), cell->Owner());
    }
  }

  // After each frame: the volumes' reactions, then the members' moves of this frame.
  void AfterFrame(Game& game, Outcome& out) {
    const ShoalSperm* shoal = game.GetShoalSperm();
    ASSERT_NE(shoal, nullptr);
    const int swarm = shoal->SpermCount();
    for (Volume& v : volumes_) {
      if (!v.entered && Entered(v)) v.entered = true;
      if (v.kind == Volume::Kind::Obstacle) {
        ReportObstacle(v, *shoal, out);
      } else if (v.entered && !v.reported && OutcomeKnown(v)) {
        v.reported = true;
        out.events.push_back(EventName(v) + " -> " + std::to_string(swarm));
      }
    }
    CheckPending(out);
    std::vector<Seen> now;
    for (const Ref<Sperm>& member : shoal->Sperms()) {
      if (!member || member->IsKilled()) continue;
      const Vec3 centre = MemberCentre(*member);
      now.push_back({member, centre});
      const auto before = std::find_if(seen_.begin(), seen_.end(),
                                       [&](const Seen& s) { return s.member == member; });
      if (before == seen_.end()) continue;  // a new member appears where it stands, unswept
      for (Volume& v : volumes_) {
        if (!Armed(v)) continue;
        const engine::BoxCollider* box = v.box.Get();
        if (SegmentCrossesBox(*v.object, box->center, box->size, before->centre, centre)) {
          pending_.push_back({&v, member, frame_});
        }
      }
    }
    seen_ = std::move(now);
    ++frame_;
    swarm_ = swarm;
  }

  // An obstacle beside the end of the path is never passed by the whole swarm (the swarm
  // stops at the end): one that members reached reports the swarm's size at the end.
  void Finish(Outcome& out) {
    for (Volume& v : volumes_) {
      if (v.kind != Volume::Kind::Obstacle || v.reported || !v.reached) continue;
      v.reported = true;
      out.events.push_back(EventName(v) + " (at the end) -> " + std::to_string(swarm_));
    }
    out.events.push_back("swarm " + std::to_string(swarm_));
  }

 private:
  struct Seen {
    Ref<Sperm> member;
    Vec3 centre{0.0f};
  };
  // A crossing seen after frame `frame`: the physics reports it at the start of the next
  // frame, so the volume must have reacted by the end of that one.
  struct Crossing {
    Volume* volume = nullptr;
    Ref<Sperm> member;
    uint64_t frame = 0;
  };

  void Collect(SceneObject& cell, SceneObject& object) {
    Volume v;
    v.object = &object;
    v.box = object.GetComponent<engine::BoxCollider>();
    v.name = cell.Name() + "/" + object.PathFrom(&cell);
    if ((v.door = object.GetComponent<Door>())) {
      v.kind = Volume::Kind::Gate;
    } else if ((v.barrier = object.GetComponent<Hymen>())) {
      v.kind = Volume::Kind::Barrier;
    } else if (object.GetComponent<Obstacle>() != nullptr) {
      v.kind = Volume::Kind::Obstacle;
    } else if ((v.tentacle = object.GetComponent<Tentacle>())) {
      v.kind = Volume::Kind::Tentacle;
    }
    if (v.box && (v.door || v.barrier || v.tentacle || v.kind == Volume::Kind::Obstacle)) {
      volumes_.push_back(std::move(v));
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) Collect(cell, *object.Child(i));
  }

  // Whether the volume has taken its (first) entry.
  static bool Entered(const Volume& v) {
    switch (v.kind) {
      case Volume::Kind::Gate:
        return v.door && !v.door->Enabled();
      case Volume::Kind::Barrier:
        return v.barrier && v.barrier->Processing();
      case Volume::Kind::Tentacle:
        return v.box && !v.box->Enabled();
      case Volume::Kind::Obstacle:
        return false;  // it never wears out
    }
    return false;
  }

  // Gates and tentacles act at once; a barrier holds the swarm until it breaks.
  static bool OutcomeKnown(const Volume& v) {
    if (v.kind != Volume::Kind::Barrier) return true;
    const SceneObject* wall = v.barrier ? v.barrier->BorkenObj.Get() : nullptr;
    return wall != nullptr && !wall->ActiveSelf();
  }

  static bool Armed(const Volume& v) { return v.box && !v.entered && v.box->Enabled(); }

  // An obstacle's outcome is known once a member has reached it and every living member
  // is past its far side, or none is left.
  static void ReportObstacle(Volume& v, const ShoalSperm& shoal, Outcome& out) {
    const engine::BoxCollider* box = v.box.Get();
    if (v.reported || box == nullptr) return;
    const float reach = 0.5f * box->size.z + kMemberRadius;
    bool all_past = true;
    for (const Ref<Sperm>& member : shoal.Sperms()) {
      if (!member || member->IsKilled()) continue;
      const float z = v.object->InverseTransformPoint(MemberCentre(*member)).z - box->center.z;
      if (z > -reach) v.reached = true;
      if (z <= reach) all_past = false;
    }
    if (!v.reached || !all_past) return;
    v.reported = true;
    out.events.push_back(EventName(v) + " -> " + std::to_string(shoal.SpermCount()));
  }

  static std::string EventName(const Volume& v) {
    switch (v.kind) {
      case Volume::Kind::Gate:
        return "gate " + v.name + " " + v.door->OptStr() + v.door->ValueStr();
      case Volume::Kind::Barrier:
        return "barrier " + v.name;
      case Volume::Kind::Tentacle:
        return "tentacle " + v.name;
      case Volume::Kind::Obstacle:
        return "obstacle " + v.name;
    }
    return "?";
  }

  // After the frame that follows a crossing, the crossing must have been answered: by the
  // volume's entry, for an obstacle by the member's death.
  void CheckPending(Outcome& out) {
    for (const Crossing& c : pending_) {
      const bool killed = !c.member || c.member->IsKilled();
      const bool answered = c.volume->kind == Volume::Kind::Obstacle ? killed : c.volume->entered;
      if (!answered && out.faults.size() < kFaultsKept) {
        out.faults.push_back("frame " + std::to_string(c.frame) + ": a member crossed " +
                             EventName(*c.volume) + " without its entry");
      }
    }
    pending_.clear();
  }

  Ref<Game> game_;
  std::vector<Volume> volumes_;
  std::vector<Seen> seen_;
  std::vector<Crossing> pending_;
  uint64_t frame_ = 0;
  int swarm_ = 0;
};

// Presses on the start screen, drags a little to the left at the next step (into the gates
// beside each row's middle gap) and holds still from then on.
void PressAndLeanLeft(engine::World& world, bool& pressed, bool& leaned) {
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  const Game* game = Game::Instance();
  const engine::Vec2 screen = pointer.ScreenSize();
  const engine::Vec2 press(screen.x * 0.5f, screen.y * 0.3f);
  if (!pressed && game != nullptr && game->GameState() == Game::State::Ready) {
    pointer.SetPointer(press, true);
    pressed = true;
  } else if (pressed && !leaned) {
    pointer.SetPointer(press - engine::Vec2(20.0f, 0.0f), true);
    leaned = true;
  }
}

Outcome PlayShortLevel(float dt) {
  TempFolder data("spike");
  AppOptions options;
  options.headless = true;
  options.dt = dt;
  options.seed = kSeed;
  options.data_dir = data.path();
  GameApp app(options);
  std::string error;
  EXPECT_TRUE(app.Boot(MS_RESOURCES_DIR, error)) << error;
  LevelConfig::Use(ShortLevel());
  bool pressed = false;
  bool leaned = false;
  Outcome out;
  LevelObserver observer;
  // The track is watched step by step, not per display frame: at the start of each step
  // (before its input) the state is that of the end of the previous step.
  auto observe = [&] {
    Game* game = Game::Instance();
    if (game == nullptr) return;
    observer.Observe(*game);
    observer.AfterFrame(*game, out);
  };
  app.SetFrameHook([&](engine::World& world) {
    observe();
    PressAndLeanLeft(world, pressed, leaned);
  });

  engine::World& world = app.World();
  std::optional<double> ended_at;
  // A little past the result, so that the members still swimming pass the last obstacle.
  while (world.Time() < kGameSecondsLimit && (!ended_at || world.Time() < *ended_at + 3.0)) {
    app.Frame(dt);
    const Game* game = Game::Instance();
    if (game == nullptr) continue;
    const Game::State state = game->GameState();
    if (!ended_at && (state == Game::State::Win || state == Game::State::Lose)) {
      ended_at = world.Time();
    }
  }
  observe();  // after the last step
  observer.Finish(out);
  return out;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  return all;
}

TEST(FrameSpikeTest, SameOutcomeAtEveryFrameTime) {
  const Outcome reference = PlayShortLevel(1.0f / 120.0f);
  EXPECT_TRUE(reference.faults.empty()) << Lines(reference.faults);
  // Every kind of volume took part (the content still has what this test is about).
  for (const char* kind : {"gate ", "barrier ", "tentacle ", "obstacle "}) {
    EXPECT_TRUE(std::any_of(reference.events.begin(), reference.events.end(),
                            [&](const std::string& e) { return e.rfind(kind, 0) == 0; }))
        << kind << "missing in\n"
        << Lines(reference.events);
  }
  for (const int frames_per_second : {60, 30, 10, 5, 3}) {
    SCOPED_TRACE("frame time 1/" + std::to_string(frames_per_second) + " s");
    const Outcome spiky = PlayShortLevel(1.0f / static_cast<float>(frames_per_second));
    EXPECT_TRUE(spiky.faults.empty()) << Lines(spiky.faults);
    EXPECT_EQ(spiky.events, reference.events);
  }
}

}  // namespace
}  // namespace reliability
