#pragma once
// The autoplay player: presses to start a level, steers the swarm with the pointer as a
// player's finger would, and answers the result screens. It reads the current game's track
// ahead of the swarm (the gates' labels and places, hazards, diamonds, barriers' tolls), puts
// moving things where their tweens will have carried them when the swarm arrives, and drags
// toward the lateral offset that leaves the most members, within the speed of a quick finger.
//
// It runs as GameApp's frame hook, before the frame's input and tick, and only writes the
// pointer (engine::PointerInput): the game sees nothing but presses, drags and clicks.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {
class Collider;
class SceneObject;
class World;
}  // namespace engine
class Diamonds;
class Door;
class Game;
class Hymen;
class Obstacle;
class ShoalSperm;
class Tentacle;

struct BotOptions {
  // False: the idle baseline, which presses once to start and never steers.
  bool steer = true;
  // Answer the result screens: collect the reward (waiting for the gauge's best zone) after
  // a win; after a loss retry `retries` times, then skip the level.
  bool answer_results = true;
  int retries = 1;
  // The fastest drag, in the play area's reference pixels per second (750 across the screen;
  // a quick swipe crosses a phone in ~0.4 s).
  float max_drag_speed = 2000.0f;
  // How far ahead of the swarm's front gates and barriers are read, and hazards and diamonds.
  float gate_lookahead = 11.0f;
  float hazard_lookahead = 6.0f;
  // Aim where moving rows, walls and sweeping hazards will be when the swarm reaches them
  // (from their tweens); false: where they are now.
  bool predict_motion = true;
};

// The result of a gate's operation on a swarm of `count` members, as the gate computes it
// (additions stop at the swarm's cap). Unknown operators and operands change nothing.
int GateOutcome(const std::string& label, int count);

// The planner's model of the track, in the game's own space (x across, z along the track).
namespace autoplay {

// A member, a gate, a hazard as the planner sees them: places in the game's space.
struct Member {
  float x = 0.0f, z = 0.0f, radius = 0.0f;
};
struct Footprint {
  float x0 = 0.0f, x1 = 0.0f, z0 = 0.0f, z1 = 0.0f;
  float CentreX() const { return 0.5f * (x0 + x1); }
};
// The x and z range of a collider's volume in the coordinates of `space`.
Footprint FootprintOf(const engine::Collider& collider, const engine::SceneObject& space);

struct Gate {
  Footprint where;
  std::string label;
};
struct Hazard {
  Footprint where;
  bool kills_all = true;  // an obstacle kills every member it touches, a tentacle one
};
// A barrier takes its toll from the whole swarm once any member touches it; a swarm of no
// more members than the toll is lost there.
struct Barrier {
  Footprint where;
  int toll = 0;
};
// What lies ahead of the swarm this frame.
struct TrackAhead {
  std::vector<Member> members;
  float front = 0.0f;         // the foremost member's front
  float centre_x = 0.0f;      // the formation's centre (the swarm anchor)
  float swarm_speed = 0.0f;   // along the track
  float member_speed = 0.0f;  // members' mean speed to their places in the formation
  std::vector<Gate> row;      // the nearest row of armed gates (a choice)
  float row_z = 0.0f;         // its near side; infinity without one
  std::vector<Hazard> hazards;
  std::vector<Barrier> barriers;  // barriers ahead, before and behind the row
  std::vector<Footprint> gems;
  float clear_after = 0.0f;  // seconds until the swarm has passed the hazards alongside
};
// One candidate offset and what it is worth: the members it leaves after the row and
// the hazards, diamonds and clearance as small extras.
struct Option {
  float offset = 0.0f;
  float score = 0.0f;
  int lost_now = 0;  // members it costs at the hazards alongside
};

// What the offset `offset` is worth when the swarm slides there by `shift` across the
// track while it covers `lead` along it.
Option Evaluate(const TrackAhead& ahead, float offset, float shift, float lead);

}  // namespace autoplay

// What the bot would steer for this frame: every candidate offset with its worth, and how
// a drag maps onto the offset.
struct SteerPlan {
  std::vector<autoplay::Option> options;
  bool can_wait = false;  // the next gate row leaves time to pass the hazards alongside
  float anchor_x = 0.0f;  // the current offset
  float max_offset = 0.0f;
  float pixels_per_unit = 0.0f;  // pointer movement per unit of offset
  float swarm_speed = 0.0f;
};

class AutoplayBot {
 public:
  explicit AutoplayBot(BotOptions options = {});

  void Step(engine::World& world);

  // The candidates while the swarm can be steered in `game`; empty otherwise.
  std::optional<SteerPlan> Plan(Game& game);
  // The offset the bot's own rule picks among the plan's candidates.
  autoplay::Option Pick(const SteerPlan& plan) const;

  // The offset (the swarm anchor's local x) the bot steered toward in the last frame it
  // steered; empty before.
  std::optional<float> Target() const { return target_; }
  // How many clicks on result buttons it has made, by button name.
  int Clicks(const std::string& button) const;

 private:
  // What the bot knows of the current game's track; rebuilt when the game changes.
  struct Track {
    engine::Ref<Game> game;
    std::vector<engine::Ref<Door>> gates;
    std::vector<engine::Ref<Obstacle>> obstacles;
    std::vector<engine::Ref<Tentacle>> tentacles;
    std::vector<engine::Ref<Diamonds>> diamonds;
    std::vector<engine::Ref<Hymen>> barriers;
  };

  void Observe(Game& game);
  // The offset to steer for among `options`; `can_wait`: the next gate row leaves time to
  // pass the hazards alongside first.
  autoplay::Option Choose(const std::vector<autoplay::Option>& options, bool can_wait) const;
  std::optional<autoplay::TrackAhead> ReadAhead(const engine::SceneObject& space,
                                                const ShoalSperm& shoal) const;
  void PressToStart(engine::World& world);
  void Steer(engine::World& world, Game& game);
  void DragToward(engine::World& world, float offset, float anchor_x, float pixels_per_unit);
  bool AnswerResults();
  void StepClick(engine::World& world);
  void Click(const std::string& button);

  BotOptions options_;
  Track track_;
  std::optional<float> target_;
  engine::Ref<Game> started_;   // the game the bot has pressed to start
  engine::Ref<Game> answered_;  // the game whose result screen it has answered
  int lost_level_ = 0;          // the saved level of the last loss, to count its retries
  int retries_used_ = 0;
  bool grab_pending_ = false;  // released to re-grab; press again next frame
  float previous_needle_ = 0.0f;
  bool has_needle_ = false;
  // A click in progress: release the drag, press on the button, release on it.
  std::string click_target_;
  int click_phase_ = 0;
  std::vector<std::pair<std::string, int>> clicks_;
};

// A frame hook that runs a bot of its own (GameApp::SetFrameHook takes copies).
std::function<void(engine::World&)> MakeBotHook(BotOptions options = {});
