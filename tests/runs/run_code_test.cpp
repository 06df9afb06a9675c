// The run code: its checksum, its text, and that a code gives back exactly the run it was
// made from, or is refused.
#include "runs/run_code.h"

#include <gtest/gtest.h>

#include <bit>
#include <ostream>
#include <string>
#include <vector>

#include "runs/crc32.h"

namespace runs {
namespace {

TEST(Crc32, KnownCheckValuesAndPiecewiseSums) {
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // The second argument is the sum so far, so summing "1234" and then "56789" has to equal the sum
  // of the whole text.
  EXPECT_EQ(Crc32("56789", Crc32("1234")), 0xCBF43926u);
}

TEST(Base64Url, RoundTripsEveryLengthAndRefusesForeignText) {
  std::string bytes;
  // Lengths 0 to 6 meet every remainder of a division by 3, and so each form that the last group
  // of characters can take. The bytes start at 0xF0 and wrap after 0xFE to 0x05, so values with
  // and without the top bit occur.
  for (int n = 0; n < 7; ++n) {
    const std::string text = Base64UrlEncode(bytes);
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    std::string back;
    ASSERT_TRUE(Base64UrlDecode(text, back)) << n;
    EXPECT_EQ(back, bytes);
    bytes.push_back(static_cast<char>(0xF0 + n * 7));
  }
  std::string ignored;
  EXPECT_FALSE(Base64UrlDecode("ab+d", ignored)) << "'+' is not URL-safe";
  EXPECT_FALSE(Base64UrlDecode("ab=", ignored));
  // Four characters carry three bytes; the fifth brings only 6 bits, less than one byte.
  EXPECT_FALSE(Base64UrlDecode("abcde", ignored)) << "no byte count leaves one character";
  // Two characters hold 12 bits, of which 8 make the byte. 'B' is 000001, so the four spare bits
  // are 0001. Accepting them would let several texts stand for the same byte.
  EXPECT_FALSE(Base64UrlDecode("AB", ignored)) << "padding bits must be zero";
}

struct RoundTripCase {
  const char* name;
  std::vector<RunInput> input;
};

// A steady drag: the same change every step, as a quick finger makes it.
std::vector<RunInput> SteadyDrag(float step_px, int steps) {
  // Holds steps + 2 events: the press at step 3, one move in each following step, and a release at
  // the last position. Two steps of 33 pixels give x = 375, 408 and 441 at steps 3, 4 and 5, then
  // the release at step 6 with x = 441.
  std::vector<RunInput> input{{3, 375.0f, 600.0f, true}};
  for (int i = 1; i <= steps; ++i) {
    input.push_back(
        {static_cast<uint32_t>(3 + i), 375.0f + step_px * static_cast<float>(i), 600.0f, true});
  }
  input.push_back({static_cast<uint32_t>(4 + steps), 375.0f + step_px * static_cast<float>(steps),
                   600.0f, false});
  return input;
}

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

class RunCodeRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RunCodeRoundTrip, GivesBackTheSameRun) {
  SharedRun run;
  // The large values here have their top bit set, so a field that is cut short or sign-extended on
  // the way does not come back equal.
  run.content_version = 0xDEADBEEFu;
  run.level = 31;
  run.entry = 1;
  run.seed = 0x8000000000000001ull;
  run.width = 390;
  run.height = 844;
  run.input = GetParam().input;
  run.result_step = 3001;
  run.swarm = 53;
  run.reward = 550;
  const std::string code = EncodeRunCode(run);
  SharedRun back;
  ASSERT_EQ(DecodeRunCode(code, back), RunCodeStatus::kOk);
  ASSERT_EQ(back.input.size(), run.input.size());
  // Comparing with == would take -0.0 for 0.0; comparing the bits does not.
  for (size_t i = 0; i < run.input.size(); ++i) {
    // Bit for bit: a replay must give the game the very same floats.
    EXPECT_EQ(std::bit_cast<uint32_t>(back.input[i].x), std::bit_cast<uint32_t>(run.input[i].x))
        << i;
    EXPECT_EQ(std::bit_cast<uint32_t>(back.input[i].y), std::bit_cast<uint32_t>(run.input[i].y))
        << i;
  }
  // Covers the fields outside the input list too, such as the seed, the size and the result.
  EXPECT_EQ(back, run);
  EXPECT_EQ(DecodeRunCode("  " + code + "\n", back), RunCodeStatus::kOk) << "whitespace around";
}

// Halves and quarters are exact in binary, thirds are not, so the cases include coordinates that
// no fixed fraction can hold. Others have no events at all, a step difference of 0, and a jump of
// 100000 steps.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RunCodeRoundTrip,
    ::testing::Values(
        RoundTripCase{"NoInput", {}},
        RoundTripCase{"WholePixels", {{0, 375, 600, true}, {2, 380, 600, true}, {9, 12, 3, false}}},
        RoundTripCase{"HalfPixels", {{0, 375.5f, 600.25f, true}, {1, 376.75f, 600.25f, true}}},
        RoundTripCase{"ThirdsAreWrittenRaw",
                      {{0, 1.0f / 3.0f, 600, true}, {1, 2.0f / 3.0f, 601, true}, {1, 5, 5, true}}},
        RoundTripCase{"NegativeAndFar", {{0, -40, -2, true}, {100000, 16000, 9000, false}}},
        RoundTripCase{"PressAndReleaseInOneStep", {{5, 100, 100, true}, {5, 100, 100, false}}},
        RoundTripCase{"SteadyDragRepeats", SteadyDrag(33.0f, 500)},
        RoundTripCase{"SteadyDragThenTurn",
                      [] {
                        auto a = SteadyDrag(12.0f, 40);
                        auto b = SteadyDrag(-7.0f, 40);
                        // The first drag ends at step 44 and the second would begin again at 3.
                        // Adding 200 moves it to 203 up to 244, so the steps keep rising through
                        // the joined list.
                        for (auto& e : b) e.step += 200;
                        a.insert(a.end(), b.begin(), b.end());
                        return a;
                      }()}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(RunCode, ASteadyDragOfAMinuteStaysShort) {
  SharedRun run;
  run.input = SteadyDrag(20.0f, 3600);
  // The run has 3602 events, so fewer than 100 characters is possible only if equal changes share
  // their space.
  EXPECT_LT(EncodeRunCode(run).size(), 100u) << "repeated changes are written once";
}

// A small sound run for the refusal tests. It is kept short because one of them decodes three
// altered codes for every character.
SharedRun SampleRun() {
  SharedRun run;
  run.content_version = 77;
  run.level = 4;
  run.entry = 4;
  run.seed = 12345;
  run.input = {{0, 375, 600, true}, {3, 390, 600, true}, {9, 391.5f, 610, true}, {30, 0, 0, false}};
  run.result_step = 2000;
  run.swarm = 12;
  run.reward = 250;
  return run;
}

TEST(RunCode, EveryChangedOrLostCharacterIsRefused) {
  const std::string code = EncodeRunCode(SampleRun());
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (size_t at = 0; at < code.size(); ++at) {
    // Moving by 1 or 37 places in an alphabet of 64 never lands on the same character: 'A' becomes
    // 'B' and 'l'. The result stays within the alphabet, so it is not refused merely for a foreign
    // character.
    for (const char other : {alphabet[(alphabet.find(code[at]) + 1) % 64],
                             alphabet[(alphabet.find(code[at]) + 37) % 64]}) {
      std::string changed = code;
      changed[at] = other;
      SharedRun out;
      const RunCodeStatus status = DecodeRunCode(changed, out);
      EXPECT_NE(status, RunCodeStatus::kOk) << "character " << at << " changed to " << other;
    }
    std::string shorter = code;
    shorter.erase(at, 1);
    SharedRun out;
    EXPECT_NE(DecodeRunCode(shorter, out), RunCodeStatus::kOk) << "character " << at << " lost";
  }
}

TEST(RunCode, RefusalsSayWhy) {
  // Starts from a filled run, so that a decoder which wrote part of its result before refusing
  // would be noticed.
  SharedRun out = SampleRun();
  const SharedRun before = out;
  EXPECT_EQ(DecodeRunCode("", out), RunCodeStatus::kNotACode);
  EXPECT_EQ(DecodeRunCode("https://example.org/#run=abc", out), RunCodeStatus::kNotACode);
  std::string code = EncodeRunCode(SampleRun());
  // The new character is still a legal one, so the text decodes to bytes and the refusal is
  // kDamaged, not kNotACode.
  code[code.size() / 2] = code[code.size() / 2] == 'A' ? 'B' : 'A';
  EXPECT_EQ(DecodeRunCode(code, out), RunCodeStatus::kDamaged);
  EXPECT_EQ(out, before) << "a refused code leaves the run as it was";

  // A sound checksum over a format this build does not know.
  std::string bytes;
  ASSERT_TRUE(Base64UrlDecode(EncodeRunCode(SampleRun()), bytes));
  bytes[0] = 2;
  // The last four bytes are the checksum of all the bytes before them. It has to be made anew
  // after the first byte is changed, or the answer would be kDamaged and the form would not be
  // what is tested.
  bytes.resize(bytes.size() - 4);
  const uint32_t crc = Crc32(bytes);
  // The lowest byte goes first: 0x12345678 is appended as 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFFu));
  EXPECT_EQ(DecodeRunCode(Base64UrlEncode(bytes), out), RunCodeStatus::kUnknownForm);

  for (const RunCodeStatus status :
       {RunCodeStatus::kNotACode, RunCodeStatus::kDamaged, RunCodeStatus::kUnknownForm}) {
    EXPECT_FALSE(RunCodeMessage(status).empty());
  }
}

}  // namespace
}  // namespace runs
