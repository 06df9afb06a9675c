#pragma once
// The difficulty curve of a sim as an SVG picture: per level, each player's win rate, mean
// reward and mean duration of its winning runs, one panel each, one line per player.

#include <string>
#include <vector>

struct SimCurvePoint {
  int level = 0;
  double win_rate = 0.0;      // 0 … 1
  double reward = 0.0;        // mean over all runs (losses pay nothing)
  double win_duration = 0.0;  // mean seconds of the winning runs; 0 without a win
};

struct SimCurve {
  std::string player;
  std::vector<SimCurvePoint> points;  // in level order
};

// The whole SVG document.
std::string SimCurveSvg(const std::vector<SimCurve>& curves);
