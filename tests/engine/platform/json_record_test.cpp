/*
 * Tests JSON parsing and a record reader that gathers errors instead of stopping at the first. A
 * parse gives either a document or one error with source, line, column and reason. From a parsed
 * document the reader makes a root field, and the tests walk down from it by member and element. A
 * read that fails returns a default and adds an error with its path to the shared reader, whose
 * list is then checked. A missing field stays silent after its first error, so one mistake yields
 * one message.
 */
#include "engine/platform/json_record.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {

// Readable failures (found by argument-dependent lookup, so not in the anonymous namespace).
void PrintTo(const JsonError& error, std::ostream* out) {
  *out << error.Message();
}

namespace {

using Json = nlohmann::ordered_json;

TEST(ParseJsonTest, GivesTheDocument) {
  const JsonResult<Json> parsed = ParseJson(R"({"b": 1, "a": [true]})", "Level.json");
  ASSERT_TRUE(parsed.ok());
  // The text has b first; a JSON type that sorts its members would give a here.
  EXPECT_EQ(parsed.value().begin().key(), "b") << "member order is kept";
}

struct ParseFailure {
  const char* text;
  JsonError expected;
};

void PrintTo(const ParseFailure& c, std::ostream* out) {
  *out << '"' << c.text << '"';
}

class ParseJsonFailureTest : public ::testing::TestWithParam<ParseFailure> {};

TEST_P(ParseJsonFailureTest, NamesSourceLineColumnAndReasonWithoutQuotingTheText) {
  const JsonResult<Json> parsed = ParseJson(GetParam().text, "Level.json");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), GetParam().expected) << parsed.error().Message();
  // The first case has the word in its input, so a reason that quoted the text would be caught
  // here.
  EXPECT_EQ(parsed.error().what.find("secret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseJsonFailureTest,
    ::testing::Values(
        ParseFailure{"{\"a\": secret}", {"Level.json: line 1, column 7", "invalid literal"}},
        ParseFailure{"{\n  \"a\": 1,\n  \"b\": x\n}",
                     {"Level.json: line 3, column 8", "invalid literal"}},
        ParseFailure{"",
                     {"Level.json: line 1, column 1",
                      "unexpected end of input; expected "
                      "'[', '{', or a literal"}},
        ParseFailure{"[1, 2]\n]",
                     {"Level.json: line 2, column 1", "unexpected ']'; expected end of input"}}),
    [](const auto& info) { return test_support::IndexedCaseName(info, info.param.text); });

// A level table as the game authors it.
constexpr const char* kLevels = R"({
  "Level": [
    {"ID": 1, "SceneId": 1, "Speed": 2.5, "Endless": false, "Cell": [{"Data": ["0_00"]}]},
    {"ID": 2, "SceneId": 2.0, "Speed": 3, "Endless": true, "Cell": []},
    {"ID": 3, "SceneId": "7", "Speed": "fast", "Endless": 1, "Cell": {}}
  ]
})";

class JsonRecordReaderTest : public ::testing::Test {
 protected:
  // The order of these members matters: root_ is made from reader_ and document_, so both must be
  // initialised first.
  Json document_ = Json::parse(kLevels);
  JsonRecordReader reader_{"Level.json"};
  JsonField root_ = reader_.Root(document_);

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const JsonError& e : reader_.Errors()) messages.push_back(e.Message());
    return messages;
  }
};

TEST_F(JsonRecordReaderTest, ReadsGoodRecords) {
  const std::vector<JsonField> levels = root_.Member("Level").Elements();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].Member("SceneId").AsInt(), 1);
  EXPECT_EQ(levels[1].Member("SceneId").AsInt(), 2) << "an integral float is an integer";
  EXPECT_FLOAT_EQ(levels[0].Member("Speed").AsFloat(), 2.5f);
  EXPECT_FLOAT_EQ(levels[1].Member("Speed").AsFloat(), 3.0f);
  EXPECT_TRUE(levels[1].Member("Endless").AsBool());
  EXPECT_EQ(levels[0].Member("Cell").Element(0).Member("Data").Element(0).AsString(), "0_00");
  EXPECT_EQ(levels[0].Member("Cell").Element(0).Member("Data").Pointer(), "/Level/0/Cell/0/Data");
  EXPECT_TRUE(reader_.ok()) << ::testing::PrintToString(Messages());
}

TEST_F(JsonRecordReaderTest, WrongTypesNameTheirPath) {
  // Each read below asks for a type that the third record doesn't have there and gets its default:
  // the one passed in, or else false or an empty list.
  const JsonField level = root_.Member("Level").Element(2);
  EXPECT_EQ(level.Member("SceneId").AsInt(-1), -1);
  EXPECT_EQ(level.Member("Speed").AsFloat(9.0f), 9.0f);
  EXPECT_FALSE(level.Member("Endless").AsBool());
  EXPECT_TRUE(level.Member("Cell").Elements().empty());
  EXPECT_EQ(level.Member("ID").AsString("none"), "none");
  // Errors come in the order of the reads. A string is reported by type without its content, while
  // a number is shown with its value.
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Level.json: /Level/2/SceneId: expected an integer, found string",
                            "Level.json: /Level/2/Speed: expected a number, found string",
                            "Level.json: /Level/2/Endless: expected a boolean, found number 1",
                            "Level.json: /Level/2/Cell: expected an array, found object",
                            "Level.json: /Level/2/ID: expected a string, found number 3",
                        }));
}

TEST_F(JsonRecordReaderTest, OneMissingFieldGivesOneError) {
  const JsonField missing = root_.Member("Levels");
  EXPECT_FALSE(missing.IsPresent());
  EXPECT_TRUE(missing.Elements().empty());
  // Reading on through a missing field adds no error and ends in the default, here 5.
  EXPECT_EQ(missing.Element(0).Member("SceneId").AsInt(5), 5);
  EXPECT_EQ(root_.Member("Level").Element(7).Member("ID").AsInt(), 0);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Level.json: /Levels: missing required field",
                                      "Level.json: /Level/7: missing element (the array has 3)"}));
}

TEST_F(JsonRecordReaderTest, OptionalMembersFallBackSilently) {
  const JsonField level = root_.Member("Level").Element(0);
  EXPECT_EQ(level.OptionalMember("Reward").AsInt(100), 100);
  EXPECT_EQ(level.OptionalMember("Theme").Member("Colour").AsString("blue"), "blue");
  EXPECT_FALSE(level.Has("Reward"));
  EXPECT_TRUE(level.Has("ID"));
  EXPECT_EQ(level.OptionalMember("ID").AsInt(), 1);
  EXPECT_TRUE(reader_.ok());
  // Optional covers an absent member, not a parent of the wrong type: Cell is an array, so asking
  // it for a member is an error.
  level.Member("Cell").OptionalMember("x");
  EXPECT_EQ(
      Messages(),
      (std::vector<std::string>{"Level.json: /Level/0/Cell: expected an object, found array"}));
}

struct NumberCase {
  const char* json;
  const char* error;  // "" when the value reads as an int
};

void PrintTo(const NumberCase& c, std::ostream* out) {
  *out << c.json;
}

class JsonIntegerTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JsonIntegerTest, AcceptsOnlyIntegralValuesInRange) {
  const Json value = Json::parse(GetParam().json);
  JsonRecordReader reader("n.json");
  reader.Root(value).AsInt(-1);
  if (GetParam().error[0] == '\0') {
    EXPECT_TRUE(reader.ok());
  } else {
    ASSERT_EQ(reader.Errors().size(), 1u);
    EXPECT_EQ(reader.Errors()[0].Message(), std::string("n.json: /: ") + GetParam().error);
  }
}

// The first two are the ends of the 32-bit range and 2147483648 is one past it. -0.0 and 1e300
// have no fraction and so count as integers, but 1e300 is too large; 3.5 is refused for its
// fraction. 18446744073709551615 is the largest unsigned 64-bit value and would not fit a signed
// one either.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonIntegerTest,
    ::testing::Values(NumberCase{"2147483647", ""}, NumberCase{"-2147483648", ""},
                      NumberCase{"-0.0", ""},
                      NumberCase{"2147483648", "integer 2147483648 is out of range"},
                      NumberCase{"3.5", "expected an integer, found number 3.5"},
                      NumberCase{"18446744073709551615",
                                 "integer 18446744073709551615 is out of range"},
                      NumberCase{"1e300", "integer 1e+300 is out of range"},
                      NumberCase{"null", "expected an integer, found null"}),
    [](const auto& info) { return test_support::IndexedCaseName(info, info.param.json); });

TEST(JsonFieldTest, Int64AndFloatLimits) {
  const Json value = Json::parse(R"({"big": 9223372036854775807, "huge": 1e39, "tiny": 1e-50})");
  JsonRecordReader reader("n.json");
  const JsonField root = reader.Root(value);
  EXPECT_EQ(root.Member("big").AsInt64(), 9223372036854775807);
  // 1e39 is above the largest float, about 3.4e38, so the default comes back with an error. 1e-50
  // is below the smallest and becomes 0 without one. As a double 1e39 fits, which leaves one error
  // in all.
  EXPECT_EQ(root.Member("huge").AsFloat(1.0f), 1.0f);
  EXPECT_EQ(root.Member("tiny").AsFloat(1.0f), 0.0f);
  EXPECT_EQ(root.Member("huge").AsDouble(), 1e39);
  ASSERT_EQ(reader.Errors().size(), 1u);
  EXPECT_EQ(reader.Errors()[0].Message(), "n.json: /huge: number 1e+39 is out of range");
}

TEST(JsonFieldTest, KeysAreEscapedInPointers) {
  const Json value = Json::parse(R"({"a/b~c": 1})");
  JsonRecordReader reader("k.json");
  // Read as a string to force an error, since the pointer shows up there. By the JSON Pointer
  // rules ~ becomes ~0 and / becomes ~1.
  reader.Root(value).Member("a/b~c").AsString();
  ASSERT_EQ(reader.Errors().size(), 1u);
  EXPECT_EQ(reader.Errors()[0].where, "k.json: /a~1b~0c");
}

TEST(ToJsonTextTest, NeverThrowsOnBytesThatAreNotUtf8) {
  Json value = Json::object();
  // The library's own dump throws on such a byte by default; here it comes out as U+FFFD, the
  // bytes EF BF BD.
  value["k"] = "a\xff";
  EXPECT_EQ(ToJsonText(value), "{\"k\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace engine
