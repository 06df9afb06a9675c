/*
 * Turns the curves into SVG text in one pass over a table of panels. The level range is found
 * first, because the panels share one horizontal scale; each panel then settles its own vertical
 * scale and appends its title, grid, level labels, lines and legend. Elements drawn later cover
 * earlier ones, so the order of the appends matters.
 */
#include "tools/sim_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double kWidth = 900.0;
constexpr double kPanelHeight = 220.0;
constexpr double kLeft = 70.0;
constexpr double kRight = 130.0;  // room for the legend
constexpr double kTop = 30.0;
constexpr double kGap = 50.0;

const char* ColourOf(size_t index) {
  static const char* const kColours[] = {"#1f77b4", "#d62728", "#7f7f7f", "#2ca02c",
                                         "#9467bd", "#ff7f0e", "#8c564b"};
  // Wraps round after the seventh curve, so an eighth has the colour of the first.
  return kColours[index % (sizeof kColours / sizeof kColours[0])];
}

std::string Number(double v, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// A "nice" upper bound for an axis: 1, 2 or 5 times a power of ten.
double NiceCeiling(double v) {
  // Written as a negation so that NaN also ends here, along with zero and negative values, for
  // which the logarithm below has no usable result.
  if (!(v > 0.0)) return 1.0;
  // For 37 the magnitude is 10; the candidates 10 and 20 are too small, so the bound is 50.
  const double magnitude = std::pow(10.0, std::floor(std::log10(v)));
  for (const double step : {1.0, 2.0, 5.0, 10.0}) {
    if (v <= step * magnitude) return step * magnitude;
  }
  // Reached only if rounding in the logarithm or the power leaves the magnitude a little too
  // small.
  return 10.0 * magnitude;
}

struct Panel {
  std::string title;
  std::function<double(const SimCurvePoint&)> value;
  double floor = 0.0;
  double ceiling = 0.0;  // 0: from the data
};

}  // namespace

std::string SimCurveSvg(const std::vector<SimCurve>& curves) {
  int first = 0;
  int last = 0;
  bool any = false;
  for (const SimCurve& c : curves) {
    for (const SimCurvePoint& p : c.points) {
      first = any ? std::min(first, p.level) : p.level;
      last = any ? std::max(last, p.level) : p.level;
      any = true;
    }
  }
  // A single level, or no points at all, would make x_of divide by zero, so the range is widened
  // by one.
  if (last == first) last = first + 1;
  // The order is fixed: the drawing loop below treats index 2 as the duration panel.
  std::vector<Panel> panels = {
      {"win rate (%)", [](const SimCurvePoint& p) { return 100.0 * p.win_rate; }, 0.0, 100.0},
      {"mean reward (all runs)", [](const SimCurvePoint& p) { return p.reward; }, 0.0, 0.0},
      {"mean duration of winning runs (s)", [](const SimCurvePoint& p) { return p.win_duration; },
       0.0, 0.0},
  };
  const double plot_width = kWidth - kLeft - kRight;
  const double height = kTop + static_cast<double>(panels.size()) * (kPanelHeight + kGap);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth, 0) +
                    "\" height=\"" + Number(height, 0) + "\" viewBox=\"0 0 " + Number(kWidth, 0) +
                    " " + Number(height, 0) +
                    "\" font-family=\"sans-serif\" font-size=\"12\">\n"
                    "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  auto x_of = [&](int level) {
    // The plot is 900 - 70 - 130 = 700 wide, so with levels 1 to 11, level 6 lies at 70 + 700 * 5
    // / 10 = 420.
    return kLeft +
           plot_width * static_cast<double>(level - first) / static_cast<double>(last - first);
  };
  for (size_t k = 0; k < panels.size(); ++k) {
    const Panel& panel = panels[k];
    double ceiling = panel.ceiling;
    // The largest value over all the curves sets the scale, so the players can be compared within
    // the panel. Without any positive value NiceCeiling gives 1, which keeps y_of from dividing by
    // zero.
    if (ceiling <= 0.0) {
      double top = 0.0;
      for (const SimCurve& c : curves) {
        for (const SimCurvePoint& p : c.points) top = std::max(top, panel.value(p));
      }
      ceiling = NiceCeiling(top);
    }
    const double y0 = kTop + static_cast<double>(k) * (kPanelHeight + kGap);
    auto y_of = [&](double v) {
      // SVG's y grows downwards, hence the inversion: a win rate of 75 lies 220 * 0.25 = 55 below
      // the panel's top.
      return y0 + kPanelHeight * (1.0 - (v - panel.floor) / (ceiling - panel.floor));
    };
    svg += "<text x=\"" + Number(kLeft, 0) + "\" y=\"" + Number(y0 - 8, 0) +
           "\" font-weight=\"bold\">" + panel.title + "</text>\n";
    // The target range of a winning run's length.
    if (k == 2) {
      // Both ends are cut to the ceiling so that the band stays inside the panel; with a ceiling
      // of 20 it shrinks to no height. It comes before the grid and the curves, which would
      // otherwise be hidden by it.
      const double lo = std::min(25.0, ceiling);
      const double hi = std::min(60.0, ceiling);
      svg += "<rect x=\"" + Number(kLeft, 1) + "\" y=\"" + Number(y_of(hi), 1) + "\" width=\"" +
             Number(plot_width, 1) + "\" height=\"" + Number(y_of(lo) - y_of(hi), 1) +
             "\" fill=\"#e8f4e8\"/>\n";
    }
    for (int tick = 0; tick <= 4; ++tick) {
      const double v = panel.floor + (ceiling - panel.floor) * tick / 4.0;
      const double y = y_of(v);
      svg += "<line x1=\"" + Number(kLeft, 1) + "\" x2=\"" + Number(kLeft + plot_width, 1) +
             "\" y1=\"" + Number(y, 1) + "\" y2=\"" + Number(y, 1) +
             "\" stroke=\"#dddddd\"/>\n<text x=\"" + Number(kLeft - 6, 1) + "\" y=\"" +
             Number(y + 4, 1) + "\" text-anchor=\"end\">" + Number(v, ceiling < 10 ? 1 : 0) +
             "</text>\n";
    }
    for (int level = first; level <= last; ++level) {
      // Every fifth level counted from the first, and the last one: 1 to 12 is labelled 1, 6, 11
      // and 12.
      if ((level - first) % 5 != 0 && level != last) continue;
      svg += "<text x=\"" + Number(x_of(level), 1) + "\" y=\"" + Number(y0 + kPanelHeight + 16, 1) +
             "\" text-anchor=\"middle\">" + std::to_string(level) + "</text>\n";
    }
    svg += "<text x=\"" + Number(kLeft + plot_width, 1) + "\" y=\"" +
           Number(y0 + kPanelHeight + 32, 1) + "\" text-anchor=\"end\">level</text>\n";
    for (size_t c = 0; c < curves.size(); ++c) {
      std::string points;
      for (const SimCurvePoint& p : curves[c].points) {
        // The zero that stands for "no win" is not a measured time. The line joins the
        // neighbouring points across the skipped level.
        if (k == 2 && p.win_rate <= 0.0) continue;  // no winning run to measure
        points += Number(x_of(p.level), 1) + "," + Number(y_of(panel.value(p)), 1) + " ";
      }
      if (points.empty()) continue;
      svg += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" + std::string(ColourOf(c)) +
             "\" points=\"" + points + "\"/>\n";
    }
    // Goes over the curves again, so a player whose line was left out of this panel still appears
    // in its legend.
    for (size_t c = 0; c < curves.size(); ++c) {
      const double ly = y0 + 14.0 + 18.0 * static_cast<double>(c);
      const double lx = kLeft + plot_width + 16.0;
      svg += "<line x1=\"" + Number(lx, 1) + "\" x2=\"" + Number(lx + 22, 1) + "\" y1=\"" +
             Number(ly - 4, 1) + "\" y2=\"" + Number(ly - 4, 1) +
             "\" stroke-width=\"2\" stroke=\"" + ColourOf(c) + "\"/>\n<text x=\"" +
             Number(lx + 28, 1) + "\" y=\"" + Number(ly, 1) + "\">" + curves[c].player +
             "</text>\n";
    }
  }
  svg += "</svg>\n";
  return svg;
}
