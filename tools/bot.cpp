#include "tools/bot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "core/tween.h"
#include "engine/colliders/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "game/game.h"
#include "game/runway.h"
#include "game/user.h"
#include "swarm/shoal_sperm.h"
#include "swarm/sperm.h"
#include "track/decimal_int.h"
#include "track/diamonds.h"
#include "track/door.h"
#include "track/gate_label.h"
#include "track/gate_rule.h"
#include "track/hymen.h"
#include "track/obstacle.h"
#include "track/tentacle.h"
#include "ui/game_lose_ui.h"
#include "ui/game_win_ui.h"
#include "ui/gaming_ui.h"
#include "ui/ui_root.h"

using autoplay::Barrier;
using autoplay::Footprint;
using autoplay::FootprintOf;
using autoplay::Gate;
using autoplay::Hazard;
using autoplay::Member;
using autoplay::Option;
using autoplay::TrackAhead;
using engine::Ref;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Gates whose near faces lie this close along the track form one row (one choice).
constexpr float kRowSpan = 1.0f;
// Candidate offsets are tried this far apart across the steering range.
constexpr float kCandidateStep = 0.25f;
// Score weights: a member is worth 1; a diamond a little; clearance from what is avoided
// and a short move break ties.
constexpr float kDiamondWeight = 0.3f;
constexpr float kClearanceWeight = 0.05f;
constexpr float kClearanceCap = 2.0f;
constexpr float kMoveWeight = 0.002f;
// Hazards whose near side is this close to the swarm's front count as alongside; a
// choice waits for them only if the gate row leaves this much track to spare.
constexpr float kNearDistance = 2.5f;
constexpr float kWaitSlack = 1.0f;
// Hazard volumes are widened by this much: members drift while they find their places.
constexpr float kHazardMargin = 0.2f;
// A member's reach beyond its place in the formation disk.
constexpr float kMemberReach = 0.35f;
// Gates whose first members are this close to them at once may fire in either order.
constexpr float kOrderSlack = 1.0f;
// A new target must beat the one the bot is steering for by this much (no dithering).
constexpr float kSwitchMargin = 0.5f;
constexpr float kDeath = -1.0e6f;
// The pointer is re-grabbed near the screen's edges, and pressed at this height.
constexpr float kEdgeMargin = 24.0f;
constexpr float kPressHeight = 0.4f;
// The needle may stand this far from the centre when the click lands (the x5 zone is ±48).
constexpr float kNeedleAim = 24.0f;
constexpr int kClickFrames = 2;

// Whether a member meets a volume if the swarm moves sideways by `shift` while it covers
// `lead` along the track: a member that stays short of the volume meets it where the move
// leaves it; one that comes alongside it on the way meets it anywhere on the way.
bool Overlaps(const Member& m, float shift, float lead, const Footprint& f) {
  if (m.z - m.radius >= f.z1) return false;  // passed
  float from = m.x + shift;
  float to = from;
  if (m.z + m.radius + lead > f.z0) {
    from = std::min(m.x, from);
    to = std::max(m.x, to);
  }
  return to + m.radius > f.x0 && from - m.radius < f.x1;
}

// Distance across the track between a shifted member and a volume (0 when they overlap).
float Gap(const Member& m, float shift, const Footprint& f) {
  const float x = m.x + shift;
  if (x + m.radius <= f.x0) return f.x0 - (x + m.radius);
  if (x - m.radius >= f.x1) return (x - m.radius) - f.x1;
  return 0.0f;
}

// How far the position tween on `object` or on its nearest ancestor carries it across the
// track (game-space x) over the next `seconds`; 0 when nothing moves it.
float MotionShiftX(const SceneObject& object, const SceneObject& space, float seconds) {
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    const Tween* tween = o->GetComponent<Tween>();
    if (tween == nullptr || !tween->Enabled() || tween->TweenMode != Tween::Mode::Position ||
        tween->Curve.Empty() || !(tween->TimeScale > 0.0f)) {
      continue;
    }
    const float now = tween->NormalTime();
    const auto at = [tween](float t) {
      return engine::Lerp(tween->StartPos, tween->EndPos,
                          tween->Curve.Evaluate(t / tween->TimeScale));
    };
    Vec3 delta = at(now + seconds) - at(now);
    if (tween->TweenSpoce == Tween::Spoce::Local && o->Parent() != nullptr) {
      delta = Vec3(o->Parent()->LocalToWorld() * engine::Vec4(delta, 0.0f));
    }
    return Vec3(glm::inverse(space.LocalToWorld()) * engine::Vec4(delta, 0.0f)).x;
  }
  return 0.0f;
}

template <class T>
void Collect(SceneObject& object, std::vector<Ref<T>>& out) {
  if (T* found = object.GetComponent<T>()) out.emplace_back(found);
}

void Walk(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
  visit(object);
  for (size_t i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), visit);
}

}  // namespace

int GateOutcome(const std::string& label, int count) {
  const GateLabel parts = SplitGateLabel(label);
  const std::optional<int32_t> operand = ParseDecimalInt32(parts.operand);
  if (parts.op.empty() || !operand) return count;
  return GateResult(GateRule(parts.op, *operand, count), count, ShoalSperm::kMaxMembers);
}

AutoplayBot::AutoplayBot(BotOptions options) : options_(options) {}

int AutoplayBot::Clicks(const std::string& button) const {
  for (const auto& [name, count] : clicks_) {
    if (name == button) return count;
  }
  return 0;
}

void AutoplayBot::Click(const std::string& button) {
  click_target_ = button;
  click_phase_ = 0;
}

void AutoplayBot::Observe(Game& game) {
  if (track_.game.Get() == &game) return;
  track_ = Track{};
  track_.game = &game;
  const Runway* runway = game.GetRunway();
  if (runway == nullptr) return;
  for (const Ref<RunwayCell>& cell : runway->Cells) {
    if (cell == nullptr) continue;
    Walk(cell->Owner(), [this](SceneObject& object) {
      Collect(object, track_.gates);
      Collect(object, track_.obstacles);
      Collect(object, track_.tentacles);
      Collect(object, track_.diamonds);
      Collect(object, track_.barriers);
    });
  }
}

void AutoplayBot::Step(engine::World& world) {
  if (!click_target_.empty()) {
    StepClick(world);
    return;
  }
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  if (grab_pending_) {
    const Vec2 screen = pointer.ScreenSize();
    pointer.SetPointer(Vec2(screen.x * 0.5f, screen.y * kPressHeight), true);
    grab_pending_ = false;
    return;
  }
  Game* game = Game::Instance();
  if (game == nullptr) return;
  Observe(*game);
  if (AnswerResults()) {
    StepClick(world);  // the lift starts in this frame, so the click lands two frames on
    return;
  }
  if (game->GameState() == Game::State::Ready && started_.Get() != game) {
    PressToStart(world);
  } else if (game->GameState() == Game::State::Runing) {
    if (!options_.steer) {
      if (pointer.Pressed())
        pointer.SetPointer(pointer.Position(), false);  // a tap, then hands off
      return;
    }
    Steer(world, *game);
  }
}

void AutoplayBot::PressToStart(engine::World& world) {
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  if (pointer.Pressed()) {
    pointer.SetPointer(pointer.Position(), false);  // a fresh press needs a lift first
    return;
  }
  const Vec2 screen = pointer.ScreenSize();
  pointer.SetPointer(Vec2(screen.x * 0.5f, screen.y * kPressHeight), true);
  started_ = Game::Instance();
}

std::optional<SteerPlan> AutoplayBot::Plan(Game& game) {
  Observe(game);
  ShoalSperm* shoal = game.GetShoalSperm();
  if (shoal == nullptr || !shoal->CanOpt || shoal->SpermCount() <= 0) return std::nullopt;
  SceneObject* anchor = shoal->ShoalAnchor.Get();
  if (anchor == nullptr || UIRoot::Instance().FindUI<GamingUI>() == nullptr) return std::nullopt;
  const float step_per_pixel = shoal->MaxOffset * shoal->OffsetSpeed / 375.0f;
  if (!(step_per_pixel > 0.0f)) return std::nullopt;
  SteerPlan plan;
  plan.pixels_per_unit = 1.0f / step_per_pixel;
  plan.max_offset = shoal->MaxOffset;
  const SceneObject& space = game.Owner();
  const SceneObject& swarm = shoal->Owner();
  // The game-space shift of every member per unit of the anchor's local x.
  const engine::Mat4 to_space = glm::inverse(space.LocalToWorld());
  const Vec3 axis = Vec3(
      to_space *
      engine::Vec4(swarm.TransformPoint(Vec3(1, 0, 0)) - swarm.TransformPoint(Vec3(0.0f)), 0.0f));
  plan.anchor_x = anchor->LocalPosition().x;
  const std::optional<TrackAhead> ahead = ReadAhead(space, *shoal);
  if (!ahead) return std::nullopt;
  // Seconds to slide the swarm by one unit, and the track it covers meanwhile.
  const float seconds_per_unit = plan.pixels_per_unit / options_.max_drag_speed;
  const float speed = std::max(shoal->Speed, 0.1f);
  plan.swarm_speed = speed;

  for (float c = -shoal->MaxOffset; c <= shoal->MaxOffset + 1e-4f; c += kCandidateStep) {
    const float move = std::abs(c - plan.anchor_x);
    plan.options.push_back(
        Evaluate(*ahead, c, (c - plan.anchor_x) * axis.x, speed * seconds_per_unit * move));
    plan.options.back().score -= kMoveWeight * move;
  }
  const float full_slide = 2.0f * shoal->MaxOffset * seconds_per_unit;
  plan.can_wait =
      ahead->row_z - ahead->front > speed * (ahead->clear_after + full_slide) + kWaitSlack;
  return plan;
}

Option AutoplayBot::Pick(const SteerPlan& plan) const {
  return Choose(plan.options, plan.can_wait);
}

void AutoplayBot::Steer(engine::World& world, Game& game) {
  const std::optional<SteerPlan> plan = Plan(game);
  if (!plan) return;
  const Option best = Pick(*plan);
  target_ = best.offset;
  DragToward(world, best.offset, plan->anchor_x, plan->pixels_per_unit);
}

Option AutoplayBot::Choose(const std::vector<Option>& options, bool can_wait) const {
  Option best =
      *std::max_element(options.begin(), options.end(),
                        [](const Option& a, const Option& b) { return a.score < b.score; });
  if (target_) {
    // Keep steering for the last target unless another is clearly better.
    const float previous = *target_;
    const auto kept = std::min_element(
        options.begin(), options.end(), [previous](const Option& a, const Option& b) {
          return std::abs(a.offset - previous) < std::abs(b.offset - previous);
        });
    if (kept->score >= best.score - kSwitchMargin) best = *kept;
  }
  // While hazards are alongside, a choice that can wait until they are passed does: keep
  // to the offsets that lose least now, the one nearest to where the gates want the swarm.
  int least_now = std::numeric_limits<int>::max();
  for (const Option& o : options) least_now = std::min(least_now, o.lost_now);
  if (best.lost_now == least_now || !can_wait) return best;
  const float aim = best.offset;
  const Option* safest = nullptr;
  for (const Option& o : options) {
    if (o.lost_now != least_now) continue;
    if (safest == nullptr || std::abs(o.offset - aim) < std::abs(safest->offset - aim)) safest = &o;
  }
  return *safest;
}

std::optional<TrackAhead> AutoplayBot::ReadAhead(const SceneObject& space,
                                                 const ShoalSperm& shoal) const {
  TrackAhead ahead;
  ahead.front = -std::numeric_limits<float>::infinity();
  float back = std::numeric_limits<float>::infinity();
  for (const Ref<Sperm>& ref : shoal.Sperms()) {
    const Sperm* sperm = ref.Get();
    if (sperm == nullptr) continue;
    const auto* body = sperm->Owner().GetComponent<engine::SphereCollider>();
    if (body == nullptr) continue;
    const Footprint f = FootprintOf(*body, space);
    // A member still growing in will soon have its full size.
    const float radius = std::max(0.5f * (f.x1 - f.x0), std::abs(body->radius));
    const float z = 0.5f * (f.z0 + f.z1);
    ahead.members.push_back(Member{f.CentreX(), z, radius});
    ahead.member_speed += sperm->Speed();
    ahead.front = std::max(ahead.front, z + radius);
    back = std::min(back, z - radius);
  }
  if (ahead.members.empty()) return std::nullopt;
  ahead.member_speed /= static_cast<float>(ahead.members.size());
  ahead.swarm_speed = shoal.Speed;
  if (const SceneObject* anchor = shoal.ShoalAnchor.Get()) {
    ahead.centre_x =
        Vec3(glm::inverse(space.LocalToWorld()) * engine::Vec4(anchor->Position(), 1.0f)).x;
  }
  const auto still_ahead = [&](const Footprint& f) { return back < f.z1; };
  // Moving things are placed where they will be when the swarm's front reaches them.
  const float speed = std::max(shoal.Speed, 0.1f);
  const auto predict = [&](const SceneObject& object, Footprint& f) {
    if (!options_.predict_motion) return;
    const float seconds = std::max(0.0f, f.z0 - ahead.front) / speed;
    const float dx = MotionShiftX(object, space, seconds);
    f.x0 += dx;
    f.x1 += dx;
  };

  // The nearest row of armed gates that some member has still to pass.
  std::vector<Gate> armed;
  ahead.row_z = std::numeric_limits<float>::infinity();
  for (const Ref<Door>& ref : track_.gates) {
    const Door* door = ref.Get();
    if (door == nullptr || !door->Enabled() || !door->Owner().ActiveInHierarchy()) continue;
    const auto* volume = door->Owner().GetComponent<engine::BoxCollider>();
    const engine::TextLabel* text = door->LabelText.Get();
    if (volume == nullptr || text == nullptr || !volume->Enabled()) continue;
    Gate gate{FootprintOf(*volume, space), text->Text()};
    if (!still_ahead(gate.where) || gate.where.z0 > ahead.front + options_.gate_lookahead) continue;
    predict(door->Owner(), gate.where);
    armed.push_back(gate);
    ahead.row_z = std::min(ahead.row_z, gate.where.z0);
  }
  for (const Gate& gate : armed) {
    if (gate.where.z0 < ahead.row_z + kRowSpan) ahead.row.push_back(gate);
  }

  ahead.clear_after = 0.0f;
  auto add_hazard = [&](const engine::Collider* volume, bool kills_all) {
    if (volume == nullptr || !volume->Enabled() || !volume->Owner().ActiveInHierarchy()) return;
    Footprint f = FootprintOf(*volume, space);
    if (!still_ahead(f) || f.z0 > ahead.front + options_.hazard_lookahead) return;
    predict(volume->Owner(), f);
    f.x0 -= kHazardMargin;
    f.x1 += kHazardMargin;
    ahead.hazards.push_back(Hazard{f, kills_all});
    if (f.z0 < ahead.front + kNearDistance) {
      ahead.clear_after = std::max(ahead.clear_after, f.z1 - back);  // track to cover
    }
  };
  for (const Ref<Obstacle>& ref : track_.obstacles) {
    if (const Obstacle* o = ref.Get())
      add_hazard(o->Owner().GetComponent<engine::BoxCollider>(), true);
  }
  for (const Ref<Tentacle>& ref : track_.tentacles) {
    if (const Tentacle* t = ref.Get()) add_hazard(t->Collider.Get(), false);
  }
  ahead.clear_after /= std::max(shoal.Speed, 0.1f);  // as seconds
  for (const Ref<Diamonds>& ref : track_.diamonds) {
    const Diamonds* d = ref.Get();
    if (d == nullptr || !d->Owner().ActiveInHierarchy()) continue;
    const auto* volume = d->Owner().GetComponent<engine::SphereCollider>();
    if (volume == nullptr) continue;
    const Footprint f = FootprintOf(*volume, space);
    if (still_ahead(f) && f.z0 <= ahead.front + options_.hazard_lookahead) ahead.gems.push_back(f);
  }
  for (const Ref<Hymen>& ref : track_.barriers) {
    const Hymen* barrier = ref.Get();
    if (barrier == nullptr || barrier->Processing() || !barrier->Enabled() ||
        !barrier->Owner().ActiveInHierarchy()) {
      continue;
    }
    const auto* volume = barrier->Owner().GetComponent<engine::BoxCollider>();
    if (volume == nullptr || !volume->Enabled()) continue;
    Footprint f = FootprintOf(*volume, space);
    if (!still_ahead(f) || f.z0 > ahead.front + options_.gate_lookahead) continue;
    predict(barrier->Owner(), f);
    ahead.barriers.push_back(Barrier{f, std::max(0, static_cast<int>(barrier->Num))});
  }
  return ahead;
}

namespace {

// The members left after the gates of `row` fire on `count`, first those of `fired` in
// that order, then any that the grown swarm spreads into while its rear is still short of
// the row.
int RunRow(const TrackAhead& ahead, std::vector<std::pair<float, const Gate*>> fired, int count,
           float centre) {
  const std::vector<Gate>& row = ahead.row;
  for (size_t i = 0; i < fired.size(); ++i) {
    const int before = count;
    count = GateOutcome(fired[i].second->label, count);
    if (count <= 0) return 0;  // an emptied swarm has lost: later gates add nothing
    if (count <= before) continue;
    // The members push outward by the growth of the radius, as far as they can swim before
    // the swarm's rear has passed the row.
    const float radius = ShoalSperm::FormationRadius(before);
    const float depth = row.empty() ? 0.0f : row.front().where.z1 - row.front().where.z0;
    const float seconds = (depth + 2.0f * radius) / std::max(ahead.swarm_speed, 0.1f);
    const float growth = ShoalSperm::FormationRadius(count) - radius;
    const float reach = radius + std::min(growth, ahead.member_speed * seconds) + kMemberReach;
    for (const Gate& gate : row) {
      const bool already = std::any_of(fired.begin(), fired.end(),
                                       [&](const auto& entry) { return entry.second == &gate; });
      if (!already && centre + reach > gate.where.x0 && centre - reach < gate.where.x1) {
        fired.emplace_back(std::numeric_limits<float>::infinity(), &gate);
      }
    }
  }
  return count;
}

}  // namespace

namespace autoplay {

Footprint FootprintOf(const engine::Collider& collider, const SceneObject& space) {
  const engine::Mat4 m = glm::inverse(space.LocalToWorld()) * collider.Owner().LocalToWorld();
  const Vec3 centre = Vec3(m * engine::Vec4(collider.center, 1.0f));
  Vec3 half(0.0f);
  if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
    for (int axis = 0; axis < 3; ++axis) {
      const Vec3 column = Vec3(m[axis]) * (0.5f * std::abs(box->size[axis]));
      half += glm::abs(column);
    }
  } else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
    float scale = 0.0f;
    for (int axis = 0; axis < 3; ++axis) scale = std::max(scale, glm::length(Vec3(m[axis])));
    half = Vec3(std::abs(sphere->radius) * scale);
  }
  return Footprint{centre.x - half.x, centre.x + half.x, centre.z - half.z, centre.z + half.z};
}

Option Evaluate(const TrackAhead& ahead, float offset, float shift, float lead) {
  Option option;
  option.offset = offset;
  const std::vector<Member>& members = ahead.members;
  float clearance = kClearanceCap;
  // Hazards before the gate row cost members that the gates then work on.
  int lost_before = 0;
  int lost_after = 0;
  for (const Hazard& h : ahead.hazards) {
    int touching = 0;
    for (const Member& m : members) {
      if (Overlaps(m, shift, lead, h.where)) {
        ++touching;
      } else {
        clearance = std::min(clearance, Gap(m, shift, h.where));
      }
    }
    const int lost = h.kills_all ? touching : std::min(touching, 1);
    (h.where.z0 < ahead.row_z ? lost_before : lost_after) += lost;
    if (h.where.z0 < ahead.front + kNearDistance) option.lost_now += lost;
  }
  // The gates this offset touches fire in the order their first member reaches them.
  std::vector<std::pair<float, const Gate*>> fired;
  for (const Gate& gate : ahead.row) {
    float first = std::numeric_limits<float>::infinity();
    for (const Member& m : members) {
      if (Overlaps(m, shift, lead, gate.where)) {
        first = std::min(first, gate.where.z0 - (m.z + m.radius));
      } else {
        clearance = std::min(clearance, Gap(m, shift, gate.where));
      }
    }
    if (first < std::numeric_limits<float>::infinity()) fired.emplace_back(first, &gate);
  }
  std::sort(fired.begin(), fired.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // A barrier before the row takes its toll from the swarm the gates then work on; one
  // behind it from what the gates leave, if the swarm (grown or shrunk) still spans it.
  int toll_before = 0;
  std::vector<const Barrier*> behind;
  for (const Barrier& b : ahead.barriers) {
    if (b.where.z0 >= ahead.row_z) {
      behind.push_back(&b);
    } else if (std::any_of(members.begin(), members.end(),
                           [&](const Member& m) { return Overlaps(m, shift, lead, b.where); })) {
      toll_before += b.toll;
    }
  }
  int start = std::max(0, static_cast<int>(members.size()) - lost_before);
  const bool emptied = toll_before > 0 && start <= toll_before;
  start = std::max(0, start - toll_before);
  const float centre = ahead.centre_x + shift;
  int count = emptied ? 0 : RunRow(ahead, fired, start, centre);
  // Gates reached at about the same moment may fire either way round: count on the worse.
  if (!emptied && fired.size() >= 2 && fired[1].first - fired[0].first < kOrderSlack) {
    std::swap(fired[0], fired[1]);
    count = std::min(count, RunRow(ahead, fired, start, centre));
  }
  count -= lost_after;
  if (count > 0) {
    const float reach = ShoalSperm::FormationRadius(count) + kMemberReach;
    for (const Barrier* b : behind) {
      if (centre + reach > b->where.x0 && centre - reach < b->where.x1) count -= b->toll;
    }
  }
  int taken = 0;
  for (const Footprint& gem : ahead.gems) {
    if (std::any_of(members.begin(), members.end(),
                    [&](const Member& m) { return Overlaps(m, shift, lead, gem); })) {
      ++taken;
    }
  }
  option.score = count <= 0 ? kDeath + static_cast<float>(count) : static_cast<float>(count);
  option.score += kDiamondWeight * static_cast<float>(taken) + kClearanceWeight * clearance;
  return option;
}

}  // namespace autoplay

void AutoplayBot::DragToward(engine::World& world, float offset, float anchor_x,
                             float pixels_per_unit) {
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  const Vec2 screen = pointer.ScreenSize();
  if (!pointer.Pressed()) {
    pointer.SetPointer(Vec2(screen.x * 0.5f, screen.y * kPressHeight), true);
    return;
  }
  const float max_step = options_.max_drag_speed * world.FrameTime();
  const float wanted = std::clamp((offset - anchor_x) * pixels_per_unit, -max_step, max_step);
  if (std::abs(wanted) < 0.01f) return;
  // The game measures drags in the play area's reference pixels; the finger moves in the
  // screen's own.
  Vec2 at = pointer.Position();
  at.x += wanted * screen.x / engine::PointerInput::kPlayAreaReferenceWidth;
  if (at.x < kEdgeMargin || at.x > screen.x - kEdgeMargin) {
    // Out of room for the finger: lift, and grab again in the middle next frame.
    pointer.SetPointer(pointer.Position(), false);
    grab_pending_ = true;
    return;
  }
  pointer.SetPointer(at, true);
}

bool AutoplayBot::AnswerResults() {
  if (!options_.answer_results || !UIRoot::HasInstance()) return false;
  Game* game = Game::Instance();
  if (game == nullptr || answered_.Get() == game) return false;
  UIRoot& ui = UIRoot::Instance();
  if (GameWinUI* win = ui.FindUI<GameWinUI>(); win != nullptr && win->Owner().ActiveSelf()) {
    const Tween* needle = win->RewardTween.Get();
    if (needle == nullptr) {
      Click("SkipBtn");
      answered_ = game;
      return true;
    }
    const float x = needle->Owner().LocalPosition().x;
    const float velocity = has_needle_ ? x - previous_needle_ : 0.0f;
    previous_needle_ = x;
    has_needle_ = true;
    // Wait for the needle to cross the middle of the gauge by the time the click lands.
    if (std::abs(x + velocity * static_cast<float>(kClickFrames)) >= kNeedleAim) return false;
    has_needle_ = false;
    Click("RewardBtn");
    answered_ = game;
    return true;
  }
  if (GameLoseUI* lose = ui.FindUI<GameLoseUI>(); lose != nullptr && lose->Owner().ActiveSelf()) {
    const int level = User::Instance().Data().level;
    if (level != lost_level_) {
      lost_level_ = level;
      retries_used_ = 0;
    }
    if (retries_used_ < options_.retries) {
      ++retries_used_;
      Click("RetryBtn");
    } else {
      retries_used_ = 0;
      Click("SkipBtn");
    }
    answered_ = game;
    return true;
  }
  return false;
}

void AutoplayBot::StepClick(engine::World& world) {
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  switch (click_phase_) {
    case 0:
      if (pointer.Pressed()) pointer.SetPointer(pointer.Position(), false);
      click_phase_ = 1;
      return;
    case 1: {
      const std::optional<Vec2> centre = engine::ScreenCentreOf(world, click_target_);
      if (!centre) {
        click_target_.clear();  // the button went away: nothing to click
        return;
      }
      pointer.SetPointer(*centre, true);
      click_phase_ = 2;
      return;
    }
    default: {
      pointer.SetPointer(pointer.Position(), false);
      auto it = std::find_if(clicks_.begin(), clicks_.end(),
                             [&](const auto& entry) { return entry.first == click_target_; });
      if (it == clicks_.end()) {
        clicks_.emplace_back(click_target_, 1);
      } else {
        ++it->second;
      }
      click_target_.clear();
      return;
    }
  }
}

std::function<void(engine::World&)> MakeBotHook(BotOptions options) {
  auto bot = std::make_shared<AutoplayBot>(options);
  return [bot](engine::World& world) { bot->Step(world); };
}
