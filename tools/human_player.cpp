#include "tools/human_player.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/scene/world.h"
#include "engine/ui/pointer_input.h"
#include "game/game.h"
#include "swarm/shoal_sperm.h"

namespace {

// The whole table of a person's play, at skill 0, 0.5 and 1. Each value with its reason:
//  reaction_mean    0.35 / 0.25 / 0.18 s: a choice between two things seen on a phone takes
//                   a quarter of a second for most people, a practised player gets near the
//                   simple reaction time, a beginner reads the labels first.
//  reaction_spread  0.08 / 0.05 / 0.03 s: a person's own delays vary by about a fifth.
//  drag_speed       0.9 / 1.5 / 2.2 widths/s: a steering thumb crosses the play area in a
//                   second or less, far slower than a flick; a practised one slides quicker.
//  aim_error        0.06 / 0.04 / 0.025 widths: the swarm is aimed by eye at a gate's middle
//                   while it moves; a thumb covers about a tenth of the width.
//  slip_chance      0.25 / 0.15 / 0.05, slip_margin 0.3 / 0.2 / 0.1: "x2" or "+8" at a
//                   glance: a beginner often takes the worse when the two are close.
//  gate_view        9 / 10 / 11 units, hazard_view 5 / 6 / 6.5 units: the screen shows about
//                   a dozen units of track ahead of the swarm; gates are read when their
//                   labels can be told apart, hazards watched when they come close.
//  lift_rate        0.5 / 0.3 / 0.15 per s, lift_time 0.3 / 0.25 / 0.2 s: a resting finger
//                   lifts now and then and comes down again a moment later.
constexpr HumanTraits kAtSkill[3] = {
    {0.35f, 0.08f, 0.9f, 0.06f, 0.25f, 0.3f, 9.0f, 5.0f, 0.5f, 0.3f},
    {0.25f, 0.05f, 1.5f, 0.04f, 0.15f, 0.2f, 10.0f, 6.0f, 0.3f, 0.25f},
    {0.18f, 0.03f, 2.2f, 0.025f, 0.05f, 0.1f, 11.0f, 6.5f, 0.15f, 0.2f},
};

// Delays are drawn within these bounds: nobody reacts sooner, and a slower one is not a
// reaction but a missed moment.
constexpr float kFastestReaction = 0.12f;
constexpr float kSlowestReaction = 0.7f;
// Choices this far apart across the track are different gates; closer ones are the same.
constexpr float kSameChoice = 0.75f;
// A new best choice must be worth this many members more than the one intended.
constexpr float kKeepMargin = 0.5f;
// The finger rests once the swarm is this close to where it is aimed.
constexpr float kRestWithin = 0.05f;
// A finger at the screen's edge lifts and comes down again this quickly, on the other side.
constexpr float kEdgeMargin = 24.0f;
constexpr float kRegrabTime = 0.12f;
constexpr float kRegrabSide = 0.3f;  // share of the width from the centre
// Where the finger presses: this height, and this far either side of the centre at random.
constexpr float kPressHeight = 0.4f;
constexpr float kPressSpread = 0.15f;

float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

HumanTraits MixTraits(const HumanTraits& a, const HumanTraits& b, float t) {
  return HumanTraits{
      Mix(a.reaction_mean, b.reaction_mean, t), Mix(a.reaction_spread, b.reaction_spread, t),
      Mix(a.drag_speed, b.drag_speed, t),       Mix(a.aim_error, b.aim_error, t),
      Mix(a.slip_chance, b.slip_chance, t),     Mix(a.slip_margin, b.slip_margin, t),
      Mix(a.gate_view, b.gate_view, t),         Mix(a.hazard_view, b.hazard_view, t),
      Mix(a.lift_rate, b.lift_rate, t),         Mix(a.lift_time, b.lift_time, t)};
}

// Pointer units per play-area width: the steering rule maps this much drag onto the whole
// steering range.
constexpr float kWidth = ShoalSperm::kReferenceScreenWidth;

BotOptions EyesOf(const HumanTraits& traits, bool answer_results) {
  BotOptions eyes;
  eyes.answer_results = answer_results;
  eyes.gate_lookahead = traits.gate_view;
  eyes.hazard_lookahead = traits.hazard_view;
  eyes.predict_motion = false;  // it sees where things are, not where they will be
  eyes.max_drag_speed = traits.drag_speed * kWidth;
  return eyes;
}

}  // namespace

HumanTraits HumanTraitsAt(float skill) {
  const float s = std::isfinite(skill) ? std::clamp(skill, 0.0f, 1.0f) : 0.5f;
  return s < 0.5f ? MixTraits(kAtSkill[0], kAtSkill[1], s * 2.0f)
                  : MixTraits(kAtSkill[1], kAtSkill[2], (s - 0.5f) * 2.0f);
}

HumanPlayer::HumanPlayer(float skill, uint64_t seed, bool answer_results)
    : traits_(HumanTraitsAt(skill)),
      state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull),
      eyes_(EyesOf(traits_, answer_results)) {}

double HumanPlayer::Uniform() {
  // splitmix64: the same numbers on every platform and standard library.
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double HumanPlayer::Normal() {
  const double u = std::max(Uniform(), 1e-12);
  const double v = Uniform();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

float HumanPlayer::ReactionDelay() {
  const double d = traits_.reaction_mean + traits_.reaction_spread * Normal();
  return std::clamp(static_cast<float>(d), kFastestReaction, kSlowestReaction);
}

void HumanPlayer::Reset() {
  intended_.reset();
  goal_.reset();
  pending_.clear();
  press_at_ = 0.0;
}

void HumanPlayer::Look(const SteerPlan& plan, double now) {
  if (plan.options.empty()) return;
  const autoplay::Option best = eyes_.Pick(plan);
  if (intended_) {
    if (std::abs(best.offset - *intended_) < kSameChoice) return;  // nothing new
    // A choice about as good as the one intended does not change the mind.
    const float previous = *intended_;
    const auto kept =
        std::min_element(plan.options.begin(), plan.options.end(),
                         [previous](const autoplay::Option& a, const autoplay::Option& b) {
                           return std::abs(a.offset - previous) < std::abs(b.offset - previous);
                         });
    if (kept->score >= best.score - kKeepMargin) return;
  }
  intended_ = best.offset;
  float choice = best.offset;
  // Another choice that looks about as good may be taken instead.
  const autoplay::Option* alike = nullptr;
  for (const autoplay::Option& o : plan.options) {
    if (std::abs(o.offset - best.offset) < kSameChoice || o.score <= 0.0f) continue;
    if (o.score < best.score - traits_.slip_margin * std::abs(best.score)) continue;
    if (alike == nullptr || o.score > alike->score) alike = &o;
  }
  if (Uniform() < traits_.slip_chance && alike != nullptr) choice = alike->offset;
  const float range = 2.0f * plan.max_offset;  // one play-area width of offset
  choice += static_cast<float>(Normal()) * traits_.aim_error * range;
  choice = std::clamp(choice, -plan.max_offset, plan.max_offset);
  pending_.push_back(Decision{now + ReactionDelay(), choice});
}

Finger HumanPlayer::Steer(const SteerPlan& plan, const Finger& finger, engine::Vec2 screen,
                          double now, float dt) {
  Look(plan, now);
  while (!pending_.empty() && pending_.front().due <= now) {
    goal_ = pending_.front().offset;
    pending_.pop_front();
  }
  Finger next = finger;
  if (!finger.down) {
    if (now < press_at_) return next;
    next.down = true;
    next.at = engine::Vec2(screen.x * press_x_, screen.y * kPressHeight);
    press_x_ = 0.5f + kPressSpread * static_cast<float>(2.0 * Uniform() - 1.0);
    return next;
  }
  if (!goal_) return next;
  const float wanted_units = *goal_ - plan.anchor_x;
  if (std::abs(wanted_units) < kRestWithin) {
    // Resting: now and then the finger lifts and comes down again.
    if (Uniform() < traits_.lift_rate * dt) {
      next.down = false;
      press_at_ = now + traits_.lift_time * (0.5 + Uniform());
    }
    return next;
  }
  const float max_step = traits_.drag_speed * kWidth * dt;
  const float step = std::clamp(wanted_units * plan.pixels_per_unit, -max_step, max_step);
  const float x = finger.at.x + step;
  if (x < kEdgeMargin || x > screen.x - kEdgeMargin) {
    // Out of room: lift and come down again on the other side of the centre.
    next.down = false;
    press_at_ = now + kRegrabTime;
    press_x_ = 0.5f + (step > 0.0f ? -kRegrabSide : kRegrabSide);
    return next;
  }
  next.at.x = x;
  return next;
}

void HumanPlayer::Step(engine::World& world) {
  Game* game = Game::Instance();
  if (game != game_.Get()) {
    game_ = game;
    Reset();
  }
  if (game == nullptr || game->GameState() != Game::State::Runing) {
    eyes_.Step(world);  // presses to start, answers the result screens
    return;
  }
  const std::optional<SteerPlan> plan = eyes_.Plan(*game);
  if (!plan) return;
  engine::PointerInput& pointer = engine::PointerInput::Of(world);
  const Finger now{pointer.Pressed(), pointer.Position()};
  const Finger next = Steer(*plan, now, pointer.ScreenSize(), world.Time(), world.FrameTime());
  if (next.down != now.down || next.at.x != now.at.x || next.at.y != now.at.y) {
    pointer.SetPointer(next.at, next.down);
  }
}

std::function<void(engine::World&)> MakeHumanHook(float skill, uint64_t seed, bool answer_results) {
  auto human = std::make_shared<HumanPlayer>(skill, seed, answer_results);
  return [human](engine::World& world) { human->Step(world); };
}
