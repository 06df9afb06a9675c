// Synthesises the game's music loops and sound effects as mono 16-bit WAV files.
//
//   synth_clips <output folder>
//
// Everything is made from sines, a little filtered noise and envelopes, so the clips are
// ours to ship. scripts/make_audio.sh builds this, runs it and encodes the WAVs to Ogg
// Vorbis under resources/Audio/. The output is the same on every run (fixed noise seed).
//
// Hazards kept in mind: every envelope starts and ends at zero (no clicks); a music loop
// is rendered into a ring, so the tails of its last notes wrap onto its start and the loop
// joins seamlessly; levels are normalised per clip (effects to a fixed peak, music lower so
// that effects stand out above it); everything goes through a look-ahead limiter first, so
// that a few kick drums or the strike of a bell do not set the peak and the clip can be loud.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// CD rate: the desktop mixer plays it without resampling, and nothing in a clip lies near
// the top of the band, so a browser's 48 kHz resampler leaves no images either.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

double NoteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

int Samples(double seconds) {
  return static_cast<int>(std::lround(seconds * kRate));
}

// A deterministic noise source (xorshift), in [-1, 1].
struct Noise {
  uint32_t state = 0x9e3779b9u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// Attack then exponential decay; a short linear release at the very end reaches zero.
double PluckEnvelope(double t, double length, double attack, double decay) {
  if (t < 0.0 || t >= length) return 0.0;
  const double a = t < attack ? t / attack : 1.0;
  const double d = std::exp(-(t - std::min(t, attack)) / decay);
  const double release = 0.012;
  const double r = t > length - release ? (length - t) / release : 1.0;
  return a * d * r;
}

// Attack, hold, release; raised-cosine edges.
double PadEnvelope(double t, double length, double attack, double release) {
  if (t < 0.0 || t >= length) return 0.0;
  auto smooth = [](double x) { return 0.5 - 0.5 * std::cos(kPi * std::clamp(x, 0.0, 1.0)); };
  return smooth(t / attack) * smooth((length - t) / release);
}

// Adds `length` seconds of `voice(t)` at `start`; with `ring`, samples past the end wrap to
// the start (music loops).
void Add(Buffer& out, double start, double length, const std::function<double(double)>& voice,
         bool ring = false) {
  const int first = Samples(start);
  const int count = Samples(length);
  const int n = static_cast<int>(out.size());
  for (int i = 0; i < count; ++i) {
    int at = first + i;
    if (ring) {
      at %= n;
    } else if (at >= n) {
      break;
    }
    out[static_cast<size_t>(at)] += voice(static_cast<double>(i) / kRate);
  }
}

// Voices: each returns a function of the time since the note began.
std::function<double(double)> Bell(double hz, double length, double decay) {
  return [=](double t) {
    const double e = PluckEnvelope(t, length, 0.004, decay);
    const double e2 = PluckEnvelope(t, length, 0.002, decay * 0.35);
    return e * std::sin(2 * kPi * hz * t) + 0.35 * e2 * std::sin(2 * kPi * hz * 2.76 * t) +
           0.12 * e2 * std::sin(2 * kPi * hz * 5.4 * t);
  };
}

std::function<double(double)> Marimba(double hz, double length) {
  return [=](double t) {
    const double e = PluckEnvelope(t, length, 0.003, 0.18);
    const double e4 = PluckEnvelope(t, length, 0.002, 0.03);
    return e * std::sin(2 * kPi * hz * t) + 0.25 * e4 * std::sin(2 * kPi * hz * 4.0 * t);
  };
}

std::function<double(double)> Pluck(double hz, double length, double decay) {
  return [=](double t) {
    const double e = PluckEnvelope(t, length, 0.005, decay);
    const double bright = std::exp(-t / (decay * 0.4));
    return e * (std::sin(2 * kPi * hz * t) + 0.4 * bright * std::sin(2 * kPi * hz * 2 * t) +
                0.15 * bright * std::sin(2 * kPi * hz * 3 * t));
  };
}

std::function<double(double)> Pad(double hz, double length) {
  return [=](double t) {
    const double e = PadEnvelope(t, length, std::min(0.4, length / 3), std::min(0.5, length / 3));
    const double vibrato = 0.0025 * std::sin(2 * kPi * 4.5 * t);
    double s = 0.0;
    for (int h = 1; h <= 4; ++h) {
      s += std::sin(2 * kPi * hz * h * (1.0 + vibrato) * t) / (h * h);
      s += 0.5 * std::sin(2 * kPi * hz * h * 1.004 * t) / (h * h);  // a slight chorus
    }
    return e * s * 0.5;
  };
}

std::function<double(double)> Bass(double hz, double length) {
  return [=](double t) {
    const double e = PadEnvelope(t, length, 0.01, 0.05) * std::exp(-t / 0.9);
    return e * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * hz * 2 * t));
  };
}

std::function<double(double)> Kick(double length) {
  return [=](double t) {
    const double hz = 45.0 + 80.0 * std::exp(-t / 0.03);
    const double phase = 2 * kPi * (45.0 * t + 80.0 * 0.03 * (1.0 - std::exp(-t / 0.03)));
    (void)hz;
    return PluckEnvelope(t, length, 0.002, 0.09) * std::sin(phase);
  };
}

// Noise through a one-pole band (high-passed, low-passed), for shakers and splashes.
std::function<double(double)> Shaker(double length, double decay, uint32_t seed) {
  auto noise = std::make_shared<Noise>();
  noise->state ^= seed;
  auto low = std::make_shared<double>(0.0);
  auto prev = std::make_shared<double>(0.0);
  return [=](double t) {
    const double n = noise->Next();
    *low += 0.35 * (n - *low);         // low-pass
    const double band = *low - *prev;  // then a first difference: high-pass
    *prev = *low;
    return PluckEnvelope(t, length, 0.003, decay) * band;
  };
}

// A sine whose pitch glides from `from` to `to` Hz over the note (exponentially).
std::function<double(double)> Glide(double from, double to, double length, double decay) {
  return [=](double t) {
    const double k = std::log(to / from) / length;
    const double phase =
        k != 0.0 ? 2 * kPi * from * (std::exp(k * t) - 1.0) / k : 2 * kPi * from * t;
    return PluckEnvelope(t, length, 0.003, decay) * (std::sin(phase) + 0.2 * std::sin(2 * phase));
  };
}

void Normalize(Buffer& b, double peak) {
  double top = 0.0;
  for (double s : b) top = std::max(top, std::abs(s));
  if (top <= 0.0) return;
  for (double& s : b) s *= peak / top;
}

// Lowers every peak above `threshold` to it: a gain that reaches its lowest at the peak
// (looking 5 ms ahead, so no peak gets through) and recovers over some 80 ms. With `ring`,
// the clip is a loop: the gain wraps round, so it joins where the loop starts over.
void Limit(Buffer& b, double threshold, bool ring) {
  const int n = static_cast<int>(b.size());
  const int lookahead = Samples(0.005);
  if (n <= lookahead || threshold <= 0.0) return;
  // The sample `i` places on, round the ring or past the ends (where nothing needs a cut).
  const auto index = [&](int i) { return ring ? ((i % n) + n) % n : i; };
  const auto inside = [&](int i) { return ring || (i >= 0 && i < n); };
  // The gain each sample needs on its own.
  std::vector<double> need(b.size(), 1.0);
  for (int i = 0; i < n; ++i) {
    const double a = std::abs(b[static_cast<size_t>(i)]);
    if (a > threshold) need[static_cast<size_t>(i)] = threshold / a;
  }
  // Looking ahead: the lowest need within the next `lookahead` samples.
  std::vector<double> ahead(b.size(), 1.0);
  for (int i = 0; i < n; ++i) {
    double g = 1.0;
    for (int k = 0; k <= lookahead; ++k) {
      if (inside(i + k)) g = std::min(g, need[static_cast<size_t>(index(i + k))]);
    }
    ahead[static_cast<size_t>(i)] = g;
  }
  // Recovery: the gain rises back towards 1 but never above what is needed; a loop goes
  // round twice, so that its start carries on from its end.
  const double release = 1.0 - std::exp(-1.0 / (0.08 * kRate));
  std::vector<double> held(b.size(), 1.0);
  double g = 1.0;
  for (int pass = 0; pass < (ring ? 2 : 1); ++pass) {
    for (int i = 0; i < n; ++i) {
      g = std::min(ahead[static_cast<size_t>(i)], g + (1.0 - g) * release);
      held[static_cast<size_t>(i)] = g;
    }
  }
  // Before the start of a clip that is not a loop, the gain it starts with: the first peaks
  // are looked ahead to as well.
  const auto heldAt = [&](int i) { return held[static_cast<size_t>(inside(i) ? index(i) : 0)]; };
  // The fall: a moving average over the look-ahead. Every value it takes in at a peak
  // already looked ahead to that peak, so the average is no more than the peak needs.
  double sum = 0.0;
  for (int k = 1; k <= lookahead + 1; ++k) sum += heldAt(-k);
  std::vector<double> gain(b.size(), 1.0);
  for (int i = 0; i < n; ++i) {
    sum += heldAt(i) - heldAt(i - lookahead - 1);
    gain[static_cast<size_t>(i)] = sum / (lookahead + 1);
  }
  for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] *= gain[static_cast<size_t>(i)];
}

// The clip's RMS and peak.
double Rms(const Buffer& b) {
  double energy = 0.0;
  for (double s : b) energy += s * s;
  return b.empty() ? 0.0 : std::sqrt(energy / static_cast<double>(b.size()));
}
double PeakOf(const Buffer& b) {
  double top = 0.0;
  for (double s : b) top = std::max(top, std::abs(s));
  return top;
}

// A short fade at both ends (effects only; loops are seamless by construction).
void FadeEnds(Buffer& b) {
  const int n = std::min<int>(Samples(0.004), static_cast<int>(b.size()) / 2);
  for (int i = 0; i < n; ++i) {
    const double g = static_cast<double>(i) / n;
    b[static_cast<size_t>(i)] *= g;
    b[b.size() - 1 - static_cast<size_t>(i)] *= g;
  }
}

bool WriteWav(const std::string& file, const Buffer& b) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(b.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (double s : b) {
    const double c = std::clamp(s, -1.0, 1.0);
    const auto v = static_cast<int16_t>(std::lround(c * 32767.0));
    out.write(reinterpret_cast<const char*>(&v), 2);
  }
  return static_cast<bool>(out);
}

// ---- music: one loop per level look ----

struct Song {
  double bpm;
  int bars;                              // of 4 beats
  std::vector<std::vector<int>> chords;  // one per bar: root (bass), then the pad's notes
  std::vector<int> melody;               // one entry per eighth note; 0 = rest
  bool marimba;                          // melody voice: marimba, else a soft pluck
  double kickLevel;
  double shakerLevel;
};

Buffer RenderSong(const Song& song) {
  const double beat = 60.0 / song.bpm;
  const double bar = 4 * beat;
  Buffer out(static_cast<size_t>(Samples(bar * song.bars)), 0.0);
  for (int b = 0; b < song.bars; ++b) {
    const std::vector<int>& chord = song.chords[static_cast<size_t>(b) % song.chords.size()];
    const double t0 = b * bar;
    // Bass on beats 1 and 3 (and a pickup on the "and" of 4).
    Add(out, t0, beat * 1.8, Bass(NoteHz(chord[0] - 12), beat * 1.8), true);
    Add(out, t0 + 2 * beat, beat * 1.3, Bass(NoteHz(chord[0] - 12), beat * 1.3), true);
    Add(out, t0 + 3.5 * beat, beat * 0.45, Bass(NoteHz(chord[0]), beat * 0.45), true);
    // The pad holds the bar's chord, overlapping the next bar a little.
    for (size_t i = 1; i < chord.size(); ++i) {
      Add(
          out, t0, bar * 1.08,
          [f = Pad(NoteHz(chord[i]), bar * 1.08)](double t) { return 0.22 * f(t); }, true);
    }
    for (int k = 0; k < 4; ++k) {
      if (song.kickLevel > 0 && (k == 0 || k == 2)) {
        Add(
            out, t0 + k * beat, 0.3,
            [f = Kick(0.3), l = song.kickLevel](double t) { return l * f(t); }, true);
      }
      if (song.shakerLevel > 0) {
        Add(
            out, t0 + (k + 0.5) * beat, 0.12,
            [f = Shaker(0.12, 0.03, static_cast<uint32_t>(b * 4 + k)),
             l = song.shakerLevel](double t) { return l * f(t); },
            true);
      }
    }
  }
  const double eighth = beat / 2;
  const int steps = song.bars * 8;
  for (int i = 0; i < steps; ++i) {
    const int note = song.melody[static_cast<size_t>(i) % song.melody.size()];
    if (note == 0) continue;
    const double length = eighth * 2.5;
    auto voice = song.marimba ? Marimba(NoteHz(note), length) : Pluck(NoteHz(note), length, 0.25);
    Add(
        out, i * eighth, length, [voice](double t) { return 0.55 * voice(t); }, true);
  }
  return out;
}

// MIDI note numbers.
enum : int { C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57, B3 = 59 };
enum : int { C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71 };
enum : int { C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81, B5 = 83, C6 = 84, E6 = 88 };
constexpr int Bb3 = 58, Eb4 = 63, Bb4 = 70, Eb5 = 75;

// Look 1, the open blue sea: bright major, marimba, light beat.
Song SeaSong() {
  return Song{112,
              4,
              {{C4, E4, G4, C5}, {A3, E4, A4, C5}, {F3, F4, A4, C5}, {G3, D4, G4, B4}},
              {E5, 0, G5, E5, D5, 0, C5, D5,  //
               E5, 0, A5, G5, E5, 0, C5, 0,   //
               F5, 0, A5, F5, E5, 0, C5, E5,  //
               D5, 0, G5, D5, B4, 0, D5, 0},
              true,
              0.55,
              0.10};
}

// Look 2, the violet dusk: slower, dorian, soft plucks.
Song DuskSong() {
  return Song{
      96,
      4,
      {{D3, D4, F4, A4, C5}, {C3, C4, E4, G4}, {Bb3 - 12, Bb3, D4, F4, A4}, {C3, C4, E4, G4, Bb4}},
      {A4, 0, D5, 0,  C5, A4, 0,  G4,  //
       E4, 0, G4, 0,  C5, 0,  G4, 0,   //
       F4, 0, A4, D5, 0,  C5, A4, 0,   //
       G4, 0, E4, 0,  G4, C5, 0,  0},
      false,
      0.35,
      0.0};
}

// Look 3, the coral sunset: bouncy, warm, marimba over a busier beat.
Song CoralSong() {
  return Song{120,
              4,
              {{F3, F4, A4, C5}, {D3, D4, F4, A4}, {Bb3 - 12, Bb3, D4, F4}, {C3, E4, G4, Bb4}},
              {C5, A4,  F5, 0, E5,       C5, 0,   A4,  //
               D5, F5,  A5, 0, F5,       0,  D5,  0,   //
               D5, Bb4, F5, 0, D5,       0,  Bb4, 0,   //
               C5, E5,  G5, 0, Bb4 + 12, 0,  G5,  E5},
              true,
              0.6,
              0.14};
}

// Look 4, the kelp forest: mixolydian sway, plucks over a light beat.
Song KelpSong() {
  return Song{104,
              4,
              {{G3, D4, G4, B4}, {F3, C4, F4, A4}, {C3, C4, E4, G4}, {G3, D4, F4, B4}},
              {B4, 0, D5, G5, 0,  F5, D5, 0,  //
               C5, 0, F5, A5, 0,  G5, F5, 0,  //
               E5, 0, G5, C6, 0,  G5, E5, 0,  //
               D5, 0, F5, 0,  G5, 0,  0,  0},
              false,
              0.45,
              0.08};
}

// Look 5, the abyss: slow aeolian, deep pads, a sparse bell-like marimba.
Song AbyssSong() {
  return Song{84,
              4,
              {{A3, E4, A4, C5}, {F3, C4, F4, A4}, {D3, D4, F4, A4}, {E3, B3, E4, G4, B4}},
              {E5, 0, 0, 0,  C5, 0, 0,  0,  //
               A4, 0, 0, C5, 0,  0, 0,  0,  //
               D5, 0, 0, 0,  F5, 0, E5, 0,  //
               B4, 0, 0, 0,  0,  0, 0,  0},
              true,
              0.3,
              0.0};
}

// ---- effects ----

Buffer Silence(double seconds) {
  return Buffer(static_cast<size_t>(Samples(seconds)), 0.0);
}

Buffer GateGrow() {
  Buffer b = Silence(0.5);
  const int notes[] = {C5, E5, G5, C6};
  for (int i = 0; i < 4; ++i)
    Add(b, i * 0.055, 0.5 - i * 0.055, Bell(NoteHz(notes[i]), 0.5 - i * 0.055, 0.16));
  return b;
}

Buffer GateShrink() {
  Buffer b = Silence(0.5);
  Add(b, 0.0, 0.5, Glide(NoteHz(E4), NoteHz(B3), 0.5, 0.18));
  Add(b, 0.08, 0.42,
      [f = Glide(NoteHz(Eb4 - 12 + 12), NoteHz(A3), 0.42, 0.15)](double t) { return 0.6 * f(t); });
  return b;
}

Buffer MemberLost() {
  // Short enough that the rate-limited clicks never overlap (the limit is 0.1 s).
  Buffer b = Silence(0.07);
  Add(b, 0.0, 0.07, Glide(950, 420, 0.07, 0.022));
  return b;
}

Buffer BarrierPaid() {
  Buffer b = Silence(0.8);
  Add(b, 0.0, 0.35, [f = Kick(0.35)](double t) { return 1.2 * f(t); });
  Add(b, 0.0, 0.4, [f = Shaker(0.4, 0.09, 7)](double t) { return 0.9 * f(t); });
  const int chord[] = {G4, C5, E5, G5};
  for (int i = 0; i < 4; ++i) {
    Add(b, 0.04 + i * 0.025, 0.7,
        [f = Bell(NoteHz(chord[i]), 0.7, 0.22)](double t) { return 0.5 * f(t); });
  }
  return b;
}

Buffer Diamond() {
  Buffer b = Silence(0.45);
  Add(b, 0.0, 0.45, Bell(NoteHz(B5), 0.45, 0.1));
  Add(b, 0.07, 0.38, Bell(NoteHz(E6), 0.38, 0.14));
  return b;
}

Buffer EndlessMarker() {
  Buffer b = Silence(0.35);
  Add(b, 0.0, 0.35, Bell(NoteHz(G5), 0.35, 0.12));
  Add(b, 0.0, 0.35, [f = Bell(NoteHz(D5), 0.35, 0.1)](double t) { return 0.5 * f(t); });
  return b;
}

Buffer Egg() {
  Buffer b = Silence(1.2);
  const int chord[] = {C4, G4, C5, E5};
  for (int i = 0; i < 4; ++i) {
    Add(b, 0.0, 1.2, [f = Pad(NoteHz(chord[i]), 1.2)](double t) { return 0.35 * f(t); });
  }
  for (int i = 0; i < 5; ++i) {
    const double at = 0.05 + i * 0.09;
    const double from = 300.0 + 90.0 * i;
    Add(b, at, 0.12, [f = Glide(from, from * 2.2, 0.12, 0.05)](double t) { return 0.5 * f(t); });
  }
  return b;
}

Buffer Win() {
  Buffer b = Silence(1.7);
  const int run[] = {C5, E5, G5};
  for (int i = 0; i < 3; ++i) Add(b, i * 0.12, 0.5, Pluck(NoteHz(run[i]), 0.5, 0.15));
  const int chord[] = {C5, E5, G5, C6};
  for (int note : chord) {
    Add(b, 0.36, 1.34, [f = Bell(NoteHz(note), 1.34, 0.45)](double t) { return 0.45 * f(t); });
  }
  Add(b, 0.36, 1.3, [f = Bass(NoteHz(C3), 1.3)](double t) { return 0.8 * f(t); });
  return b;
}

Buffer Lose() {
  Buffer b = Silence(1.5);
  const int run[] = {G4, F4, Eb4, D4};
  for (int i = 0; i < 4; ++i) {
    const double length = i == 3 ? 1.5 - i * 0.22 : 0.5;
    Add(b, i * 0.22, length, Pluck(NoteHz(run[i]), length, i == 3 ? 0.45 : 0.18));
  }
  Add(b, 0.66, 0.84, [f = Pad(NoteHz(G3), 0.84)](double t) { return 0.4 * f(t); });
  return b;
}

Buffer ButtonPress() {
  Buffer b = Silence(0.06);
  Add(b, 0.0, 0.06, [](double t) {
    const double e = PluckEnvelope(t, 0.06, 0.002, 0.012);
    return e * (std::sin(2 * kPi * 1320 * t) + 0.3 * std::sin(2 * kPi * 2640 * t));
  });
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: synth_clips <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  struct Clip {
    const char* name;
    Buffer samples;
    double peak;
    bool loop;
  };
  // Effects peak just below full scale, so that their quiet tails keep their resolution;
  // the cues play them at less than full volume (device/sound_cues.cpp) and the output
  // limiter (engine/audio) keeps overlaps from clipping. Music peaks well below them, so
  // that every effect is heard over it.
  const double kMusicPeak = 0.6, kEffectPeak = 0.8;
  // Limiting: the music's peaks come within 9 dB of its RMS; an effect's first strike loses
  // 7.5 dB, so that the effect is louder at the same peak.
  const double kMusicRange = 9.0, kEffectCut = 7.5;
  std::vector<Clip> clips;
  clips.push_back({"Music1", RenderSong(SeaSong()), kMusicPeak, true});
  clips.push_back({"Music2", RenderSong(DuskSong()), kMusicPeak, true});
  clips.push_back({"Music3", RenderSong(CoralSong()), kMusicPeak, true});
  clips.push_back({"Music4", RenderSong(KelpSong()), kMusicPeak, true});
  clips.push_back({"Music5", RenderSong(AbyssSong()), kMusicPeak, true});
  clips.push_back({"GateGrow", GateGrow(), kEffectPeak, false});
  clips.push_back({"GateShrink", GateShrink(), kEffectPeak, false});
  clips.push_back({"MemberLost", MemberLost(), kEffectPeak, false});
  clips.push_back({"BarrierPaid", BarrierPaid(), kEffectPeak, false});
  clips.push_back({"Diamond", Diamond(), kEffectPeak * 0.85, false});
  clips.push_back({"EndlessMarker", EndlessMarker(), kEffectPeak * 0.8, false});
  clips.push_back({"Egg", Egg(), kEffectPeak, false});
  clips.push_back({"Win", Win(), kEffectPeak, false});
  clips.push_back({"Lose", Lose(), kEffectPeak, false});
  clips.push_back({"Button", ButtonPress(), kEffectPeak * 0.85, false});
  for (Clip& clip : clips) {
    const double threshold = clip.loop ? Rms(clip.samples) * std::pow(10.0, kMusicRange / 20.0)
                                       : PeakOf(clip.samples) * std::pow(10.0, -kEffectCut / 20.0);
    // A click shorter than the limiter's release would only lose its level.
    if (clip.samples.size() > static_cast<size_t>(Samples(0.1))) {
      Limit(clip.samples, threshold, clip.loop);
    }
    Normalize(clip.samples, clip.peak);
    if (!clip.loop) FadeEnds(clip.samples);
    const std::string file = dir + "/" + clip.name + ".wav";
    if (!WriteWav(file, clip.samples)) {
      std::fprintf(stderr, "synth_clips: cannot write %s\n", file.c_str());
      return 1;
    }
    std::printf("%s %.2f s\n", file.c_str(), static_cast<double>(clip.samples.size()) / kRate);
  }
  return 0;
}
