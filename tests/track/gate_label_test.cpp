// Reading a gate's label: spaces removed, the operator one whole character (also the
// two-byte "÷"), the operand a decimal 32-bit integer with an optional sign.
#include "track/gate_label.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/case_name.h"
#include "track/decimal_int.h"

namespace {

// Checks the two steps from label text to number, each with a table of cases. SplitGateLabel drops
// the spaces and cuts the text after its first character, leaving the operand as unchecked text;
// ParseDecimalInt32 then accepts or refuses such a text as a whole. A bad operand therefore passes
// the first step and fails only in the second.
struct LabelCase {
  std::string text;
  std::string op;
  std::string operand;
};

class GateLabelSplit : public ::testing::TestWithParam<LabelCase> {};

TEST_P(GateLabelSplit, SplitsOffTheFirstCharacter) {
  const LabelCase& c = GetParam();
  const GateLabel label = SplitGateLabel(c.text);
  EXPECT_EQ(label.op, c.op);
  EXPECT_EQ(label.operand, c.operand);
}

// "  x  3 " loses its spaces to become "x3", then splits into "x" and "3". Some literals are
// broken after \xB7 or \xC3 because a hex escape takes in every hex digit that follows, so a "2"
// written directly behind it would become part of the escape. "\xE2\x80" is the start of a
// three-byte character that ends early: both bytes go to the operator and the operand is empty.
INSTANTIATE_TEST_SUITE_P(
    Labels, GateLabelSplit,
    ::testing::Values(LabelCase{"+10", "+", "10"}, LabelCase{"+ 10", "+", "10"},
                      LabelCase{"  x  3 ", "x", "3"},
                      LabelCase{"\xC3\xB7"
                                "2",
                                "\xC3\xB7", "2"},
                      LabelCase{"\xC3\xB7 -2", "\xC3\xB7", "-2"},
                      LabelCase{"\xC3\xB7", "\xC3\xB7", ""}, LabelCase{"+", "+", ""},
                      LabelCase{"", "", ""}, LabelCase{"   ", "", ""}, LabelCase{"+-3", "+", "-3"},
                      // Tabs are not spaces; a malformed lead byte is one character.
                      LabelCase{"+\t1", "+", "\t1"},
                      LabelCase{"\xC3"
                                "2",
                                "\xC3", "2"},
                      LabelCase{"\xE2\x80", "\xE2\x80", ""}),
    [](const auto& info) { return test_support::IndexedCaseName(info, info.param.text); });

struct IntCase {
  std::string text;
  // Empty means the text is refused, which keeps a bad text distinct from a valid 0.
  std::optional<int32_t> value;
};

class DecimalInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(DecimalInt, ParsesSignedDecimalsInRange) {
  const IntCase& c = GetParam();
  EXPECT_EQ(ParseDecimalInt32(c.text), c.value) << '"' << c.text << '"';
}

// Spaces around the number are accepted, as in " 4 ", but not inside it, as in "1 2". One sign is
// allowed: "+-3" is refused here, while the label "+-3" splits into "+" and "-3", and that operand
// parses. Both ends of the 32-bit range are tried together with the first value beyond each.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalInt,
    ::testing::Values(IntCase{"10", 10}, IntCase{"+10", 10}, IntCase{"-3", -3}, IntCase{"0", 0},
                      IntCase{"007", 7}, IntCase{" 4 ", 4}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", INT32_MIN}, IntCase{"2147483648", std::nullopt},
                      IntCase{"-2147483649", std::nullopt},
                      IntCase{"99999999999999999999999", std::nullopt}, IntCase{"", std::nullopt},
                      IntCase{"-", std::nullopt}, IntCase{"+-3", std::nullopt},
                      IntCase{"1.5", std::nullopt}, IntCase{"0x10", std::nullopt},
                      IntCase{"3a", std::nullopt}, IntCase{"abc", std::nullopt},
                      IntCase{"1 2", std::nullopt}),
    [](const auto& info) { return test_support::IndexedCaseName(info, info.param.text); });

}  // namespace
