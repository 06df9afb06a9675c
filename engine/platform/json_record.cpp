/*
 * Parses JSON text and reads typed values out of the result, giving each fault as a place and a
 * reason. Syntax faults are placed by line and column, wrong values by a JSON pointer that grows
 * as fields are followed down. A null node_ makes the readers return their fallback without a new
 * error, so one fault is not reported again by the reads beneath it. Errors gather in the
 * JsonRecordReader that the fields point to, and reading goes on with fallbacks, so a returned
 * value alone does not tell whether it was in the text.
 */
#include "engine/platform/json_record.h"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/platform/log.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// The reason part of a parse error message, without the library's prefix, position and
// "last read" excerpt (the excerpt would copy the text, which may be secret).
std::string ParseReason(std::string_view message) {
  std::string_view reason = message;
  if (const size_t column = reason.find("column "); column != std::string_view::npos) {
    if (const size_t colon = reason.find(": ", column); colon != std::string_view::npos) {
      reason.remove_prefix(colon + 2);
    }
  }
  if (reason.starts_with("syntax error while parsing ")) {
    if (const size_t dash = reason.find(" - "); dash != std::string_view::npos) {
      reason.remove_prefix(dash + 3);
    }
  }
  if (const size_t excerpt = reason.find("; last read"); excerpt != std::string_view::npos) {
    reason = reason.substr(0, excerpt);
  }
  return std::string(reason);
}

// 1-based line and byte column of the 1-based byte offset `byte` (which may lie one past
// the end, for an unexpected end of input).
std::string PositionOf(std::string_view text, size_t byte) {
  const size_t index = byte > 0 ? std::min(byte - 1, text.size()) : 0;
  size_t line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < index; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(index - line_start + 1);
}

std::string Describe(const Json& value) {
  std::string text = value.type_name();
  // Only numbers and booleans are quoted. A string is named by its type alone, so its text stays
  // out of the messages.
  if (value.is_number() || value.is_boolean()) text += " " + value.dump();
  return text;
}

// The integral value of `value`, or nullopt with the reason in *problem.
std::optional<int64_t> IntegerOf(const Json& value, std::string* problem) {
  // The unsigned test must come first: is_number_integer() is also true for unsigned values, and
  // get<int64_t>() would wrap those above the int64_t maximum.
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return static_cast<int64_t>(number);
    }
  } else if (value.is_number_integer()) {
    return value.get<int64_t>();
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    // 3.0 is taken as 3, while 3.5 is refused here. Whole numbers too large for int64_t go on to
    // the range error at the end.
    if (std::isfinite(number) && std::floor(number) != number) {
      *problem = "expected an integer, found " + Describe(value);
      return std::nullopt;
    }
    // 2^63 is exact in double; the range is [-2^63, 2^63).
    if (number >= -0x1.0p63 && number < 0x1.0p63) return static_cast<int64_t>(number);
  } else {
    *problem = "expected an integer, found " + Describe(value);
    return std::nullopt;
  }
  *problem = "integer " + value.dump() + " is out of range";
  return std::nullopt;
}

// Finds where a parse stopped when parse() threw something other than parse_error: the
// library reports a number beyond the range of double ("1e999") as out_of_range without a
// position, but its SAX interface gives the token's offset for every fault.
class FaultFinder final : public Json::json_sax_t {
 public:
  size_t offset = 0;  // 0-based offset of the start of the offending token

  // The value events return true to keep the parse running up to the fault; the values themselves
  // are dropped.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // `position` counts the bytes read, up to the end of `last_token`.
  bool parse_error(std::size_t position, const std::string& last_token,
                   const Json::exception&) override {
    // For "[1e999]" the position is 6 and the token has 5 bytes, so the offset is 1, which
    // ParseJson reports as column 2.
    offset = position >= last_token.size() ? position - last_token.size() : 0;
    return false;
  }
};

}  // namespace

JsonResult<Json> ParseJson(std::string_view text, std::string_view source_name) {
  try {
    // parse_error derives from Json::exception, so its handler has to stand first to keep the
    // library's own position.
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    return JsonError{std::string(source_name) + ": " + PositionOf(text, e.byte),
                     ParseReason(e.what())};
  } catch (const Json::exception&) {
    // The text is parsed a second time, only to learn the place that the exception lacks.
    FaultFinder finder;
    Json::sax_parse(text.begin(), text.end(), &finder);
    return JsonError{std::string(source_name) + ": " + PositionOf(text, finder.offset + 1),
                     "number out of range"};
  }
}

std::string ToJsonText(const Json& value, int indent) {
  // With the replace handler, invalid UTF-8 is written as U+FFFD; the default handler would throw
  // instead. Other non-ASCII text is written unescaped.
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

const char* JsonKindOf(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::binary:
      return "binary data";
    case nlohmann::json::value_t::discarded:
      return "nothing";
    // Signed, unsigned and floating-point values all land here.
    default:
      return "a number";
  }
}

std::string JsonPointerEscape(std::string_view key) {
  std::string escaped;
  escaped.reserve(key.size());
  // Each character is escaped once, in a single pass, so the '~' of an added "~1" is not escaped
  // again: "a/b~c" becomes "a~1b~0c".
  for (const char c : key) {
    if (c == '~') {
      escaped += "~0";
    } else if (c == '/') {
      escaped += "~1";
    } else {
      escaped += c;
    }
  }
  return ShortenForMessage(escaped);
}

void JsonRecordReader::AddError(std::string_view pointer, std::string what) {
  errors_.push_back(
      {source_name_ + ": " + (pointer.empty() ? "/" : std::string(pointer)), std::move(what)});
}

void JsonField::Fail(const std::string& pointer, std::string what) const {
  reader_->AddError(pointer, std::move(what));
}

// Reads *node_, so callers must have ruled out a null node first.
void JsonField::WrongType(const char* expected) const {
  Fail(pointer_, std::string("expected ") + expected + ", found " + Describe(*node_));
}

// Adds no error, whatever the node is. A key whose value is JSON null counts as present.
bool JsonField::Has(std::string_view key) const {
  return node_ != nullptr && node_->is_object() && node_->contains(key);
}

JsonField JsonField::Member(std::string_view key) const {
  std::string pointer = pointer_ + "/" + JsonPointerEscape(key);
  // The pointer is extended even when there is no node, so the absent field still carries its full
  // place.
  if (node_ == nullptr) return Absent(std::move(pointer));
  if (!node_->is_object()) {
    // The fault belongs to this field, so it is reported at its own pointer and not at the
    // member's.
    WrongType("an object");
    return Absent(std::move(pointer));
  }
  const auto found = node_->find(key);
  if (found == node_->end()) {
    Fail(pointer, "missing required field");
    return Absent(std::move(pointer));
  }
  // The new field points into the parsed document, which must outlive it and stay unchanged.
  return {reader_, &*found, std::move(pointer)};
}

JsonField JsonField::OptionalMember(std::string_view key) const {
  // Only a key missing from a real object is excused. A parent of the wrong type still gets its
  // error through Member, and a key set to null is returned as a present field, which the typed
  // readers then refuse.
  if (node_ != nullptr && node_->is_object() && !node_->contains(key)) {
    return Absent(pointer_ + "/" + JsonPointerEscape(key));
  }
  return Member(key);
}

JsonField JsonField::Element(size_t index) const {
  std::string pointer = pointer_ + "/" + std::to_string(index);
  if (node_ == nullptr) return Absent(std::move(pointer));
  if (!node_->is_array()) {
    WrongType("an array");
    return Absent(std::move(pointer));
  }
  if (index >= node_->size()) {
    Fail(pointer, "missing element (the array has " + std::to_string(node_->size()) + ")");
    return Absent(std::move(pointer));
  }
  return {reader_, &(*node_)[index], std::move(pointer)};
}

std::vector<JsonField> JsonField::Elements() const {
  std::vector<JsonField> elements;
  if (node_ == nullptr) return elements;
  // An empty result can mean an empty array, a null node or a wrong type; only the wrong type adds
  // an error.
  if (!node_->is_array()) {
    WrongType("an array");
    return elements;
  }
  elements.reserve(node_->size());
  for (size_t i = 0; i < node_->size(); ++i) {
    elements.push_back({reader_, &(*node_)[i], pointer_ + "/" + std::to_string(i)});
  }
  return elements;
}

bool JsonField::AsBool(bool fallback) const {
  if (node_ == nullptr) return fallback;
  if (!node_->is_boolean()) {
    WrongType("a boolean");
    return fallback;
  }
  return node_->get<bool>();
}

int64_t JsonField::AsInt64(int64_t fallback) const {
  if (node_ == nullptr) return fallback;
  std::string problem;
  const std::optional<int64_t> value = IntegerOf(*node_, &problem);
  if (!value) {
    Fail(pointer_, std::move(problem));
    return fallback;
  }
  return *value;
}

int JsonField::AsInt(int fallback) const {
  if (node_ == nullptr) return fallback;
  std::string problem;
  const std::optional<int64_t> value = IntegerOf(*node_, &problem);
  // 3000000000 fits int64_t but not a 32-bit int, so it gets its own message here. If IntegerOf
  // failed, problem already holds the reason, and both cases share the Fail below.
  if (value &&
      (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())) {
    problem = "integer " + node_->dump() + " is out of range";
  } else if (value) {
    return static_cast<int>(*value);
  }
  Fail(pointer_, std::move(problem));
  return fallback;
}

double JsonField::AsDouble(double fallback) const {
  if (node_ == nullptr) return fallback;
  // Integers are accepted too; those beyond 2^53 may be rounded to the nearest double.
  if (!node_->is_number()) {
    WrongType("a number");
    return fallback;
  }
  return node_->get<double>();
}

float JsonField::AsFloat(float fallback) const {
  if (node_ == nullptr) return fallback;
  if (!node_->is_number()) {
    WrongType("a number");
    return fallback;
  }
  const double value = node_->get<double>();
  // Checked before the cast, since converting a double beyond float's range is undefined. 1e39 is
  // refused; 0.1 passes and is merely rounded.
  if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    Fail(pointer_, "number " + node_->dump() + " is out of range");
    return fallback;
  }
  return static_cast<float>(value);
}

std::string JsonField::AsString(std::string_view fallback) const {
  if (node_ == nullptr) return std::string(fallback);
  // Nothing is converted to text: the number 5 is an error and gives the fallback, not "5".
  if (!node_->is_string()) {
    WrongType("a string");
    return std::string(fallback);
  }
  return node_->get<std::string>();
}

}  // namespace engine
