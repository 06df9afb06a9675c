#pragma once
// A player like a person, for measuring how the levels feel: it reads the track only as far
// as the screen shows it and without foreseeing where moving things go, decides a reaction
// time after it sees a change, drags a finger at a bounded speed with an aiming error,
// sometimes takes the worse of two gates that look alike, and lifts and presses again as a
// finger does. Like the autoplay bot it only writes the pointer, through the touch area:
// the swarm moves by the steering rule, never by setting its offset.
//
// Every draw comes from a generator of its own, seeded per run: one seed, one game.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "engine/math/vec.h"
#include "engine/scene/ref.h"
#include "tools/bot.h"

namespace engine {
class World;
}
class Game;

// What a person at one skill does. Lengths across the screen are in play-area widths: one
// width is the whole steering range (750 reference pixels of drag).
struct HumanTraits {
  float reaction_mean = 0.25f;    // seconds from seeing a change to starting to act
  float reaction_spread = 0.05f;  // the spread (one standard deviation) of that delay
  float drag_speed = 1.5f;        // widths per second of a steering drag
  float aim_error = 0.04f;        // one standard deviation of where the swarm is aimed
  float slip_chance = 0.15f;      // chance of taking the worse of two choices that look alike
  float slip_margin = 0.2f;       // "alike": the worse one is worth this share less at most
  float gate_view = 10.0f;        // track units ahead of the swarm where gates are read
  float hazard_view = 6.0f;       // and where hazards and diamonds are watched
  float lift_rate = 0.3f;         // lifts per second while the finger rests
  float lift_time = 0.25f;        // seconds the finger stays up after a lift
};

// The traits at `skill` (0 the weakest player, 1 the strongest, clamped), interpolated
// between the three rows of the table in human_player.cpp.
HumanTraits HumanTraitsAt(float skill);

// The finger on the screen: down or up, and where (the pointer's own units).
struct Finger {
  bool down = false;
  engine::Vec2 at{0.0f};
};

class HumanPlayer {
 public:
  HumanPlayer(float skill, uint64_t seed, bool answer_results = false);

  void Step(engine::World& world);

  // One frame of steering on `plan` at game time `now`, from the finger's state and the
  // screen's size to the finger's next state. Step calls it while the swarm can be steered.
  Finger Steer(const SteerPlan& plan, const Finger& finger, engine::Vec2 screen, double now,
               float dt);

  const HumanTraits& Traits() const { return traits_; }

 private:
  struct Decision {
    double due = 0.0;
    float offset = 0.0f;
  };
  double Uniform();  // in [0, 1)
  double Normal();   // mean 0, deviation 1
  float ReactionDelay();
  void Look(const SteerPlan& plan, double now);
  void Reset();

  HumanTraits traits_;
  uint64_t state_;    // the generator's state
  AutoplayBot eyes_;  // reads the track (within the view) and presses to start
  engine::Ref<Game> game_;
  std::optional<float> intended_;  // the best choice as last seen
  std::optional<float> goal_;
  std::deque<Decision> pending_;  // decided, not yet acted on
  double press_at_ = 0.0;         // the finger is up until then
  float press_x_ = 0.5f;          // where it comes down again, as a share of the screen's width
};

// A frame hook that runs a human player of its own.
std::function<void(engine::World&)> MakeHumanHook(float skill, uint64_t seed,
                                                  bool answer_results = false);
