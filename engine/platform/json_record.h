#pragma once
// Reading JSON records (level tables, saved progress, settings) with errors that name the
// source and the place: "Level.json: /Level/3/SceneId: expected an integer, found string".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonError {
  std::string where;  // "<source>: line 3, column 14" or "<source>: /Level/3/SceneId"
  std::string what;   // "invalid literal", "expected a string, found number 3"

  std::string Message() const { return where + ": " + what; }
  friend bool operator==(const JsonError&, const JsonError&) = default;
};

// A value or the error that prevented it.
template <typename T>
class JsonResult {
 public:
  // Implicit on purpose: `return value;` and `return JsonError{...};` both read naturally.
  JsonResult(T value) : content_(std::in_place_index<0>, std::move(value)) {}
  JsonResult(JsonError error) : content_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return content_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok() (else std::bad_variant_access).
  const T& value() const& { return std::get<0>(content_); }
  T& value() & { return std::get<0>(content_); }
  T&& value() && { return std::get<0>(std::move(content_)); }

  // Only when !ok() (else std::bad_variant_access).
  const JsonError& error() const { return std::get<1>(content_); }

 private:
  std::variant<T, JsonError> content_;
};

// Parses a whole document. On failure the error gives the 1-based line and byte column and
// the reason, never a piece of the text (which may hold a secret).
JsonResult<nlohmann::ordered_json> ParseJson(std::string_view text, std::string_view source_name);

// Serialises without ever throwing: bytes that are not UTF-8 are written as U+FFFD.
// indent < 0 gives one line.
std::string ToJsonText(const nlohmann::ordered_json& value, int indent = -1);

// "/" and "~" escaped for use as one JSON pointer segment of a message (a segment beyond 80
// bytes is shortened, see ShortenForMessage).
std::string JsonPointerEscape(std::string_view key);

// The kind of a JSON value with its article, for messages: "a string", "an array", "null"…
// (never the value: it may be a secret).
const char* JsonKindOf(const nlohmann::json& value);

class JsonRecordReader;

// A place in a document being read. A field that is absent (a missing optional member,
// or a step that already failed and was reported) yields every fallback silently, so one
// fault gives one error, not a cascade.
class JsonField {
 public:
  bool IsPresent() const { return node_ != nullptr; }
  const nlohmann::ordered_json* Json() const { return node_; }
  const std::string& Pointer() const { return pointer_; }  // "" is the root

  // True when this is an object that has `key` (never reports an error).
  bool Has(std::string_view key) const;

  // A required member: reports an error when this is not an object or lacks `key`.
  JsonField Member(std::string_view key) const;
  // An optional member: absent without error when missing; still an error on a non-object.
  JsonField OptionalMember(std::string_view key) const;
  // A required element: reports an error when this is not an array or is too short.
  JsonField Element(size_t index) const;
  // The elements of an array (none, with an error, for anything else).
  std::vector<JsonField> Elements() const;

  // The value, or `fallback` (with an error when present but of another type or range).
  // Integers accept numbers with an integral value, e.g. 3.0.
  bool AsBool(bool fallback = false) const;
  int AsInt(int fallback = 0) const;
  int64_t AsInt64(int64_t fallback = 0) const;
  float AsFloat(float fallback = 0.0f) const;
  double AsDouble(double fallback = 0.0) const;
  std::string AsString(std::string_view fallback = {}) const;

 private:
  friend class JsonRecordReader;
  JsonField(JsonRecordReader* reader, const nlohmann::ordered_json* node, std::string pointer)
      : reader_(reader), node_(node), pointer_(std::move(pointer)) {}

  JsonField Absent(std::string pointer) const { return {reader_, nullptr, std::move(pointer)}; }
  void Fail(const std::string& pointer, std::string what) const;
  void WrongType(const char* expected) const;

  JsonRecordReader* reader_ = nullptr;
  const nlohmann::ordered_json* node_ = nullptr;
  std::string pointer_;
};

// Collects the errors of reading one document. The reader and the document must outlive
// the fields taken from them.
class JsonRecordReader {
 public:
  explicit JsonRecordReader(std::string source_name) : source_name_(std::move(source_name)) {}
  JsonRecordReader(const JsonRecordReader&) = delete;
  JsonRecordReader& operator=(const JsonRecordReader&) = delete;

  JsonField Root(const nlohmann::ordered_json& document) { return {this, &document, ""}; }

  bool ok() const { return errors_.empty(); }
  const std::vector<JsonError>& Errors() const { return errors_; }
  const std::string& SourceName() const { return source_name_; }

  // Records an error at a JSON pointer ("" is the root, shown as "/").
  void AddError(std::string_view pointer, std::string what);

 private:
  std::string source_name_;
  std::vector<JsonError> errors_;
};

}  // namespace engine
