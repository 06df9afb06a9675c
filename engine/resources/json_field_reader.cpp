/*
 * Reads authored JSON values into a component's fields, one Field call for each declared field. An
 * overload asks Lookup for the value in the node on top of stack_, checks its kind and range, and
 * reports a bad one in the caller's error list; an absent key leaves the field as it was.
 * BeginList and EndList push and pop array frames, so that element calls resolve by index. Object
 * and component references are queued in pending_ for later, while assets load at once.
 * ReportUnknownKeys relies on the keys Lookup has recorded, so it must run after the fields are
 * visited.
 */
#include "engine/resources/json_field_reader.h"

#include <cmath>
#include <limits>

#include "engine/anim/keyframe_curve.h"
#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

namespace engine {

std::string JsonPointerSegment(std::string_view key) {
  return "/" + JsonPointerEscape(key);
}

namespace {
std::string Describe(const nlohmann::json& j) {
  return JsonKindOf(j);
}
}  // namespace

JsonFieldReader::JsonFieldReader(const nlohmann::json& node, std::string source,
                                 std::string pointer, SceneObject* scope, Resources& resources,
                                 std::vector<std::string>& errors,
                                 std::vector<PendingReference>& pending)
    : source_(std::move(source)),
      scope_(scope),
      resources_(resources),
      errors_(errors),
      pending_(pending) {
  // The bottom frame stays for the reader's whole life, and ReportUnknownKeys returns to it. It
  // holds a plain pointer, so the JSON node must outlive the reader, as must the resources and the
  // two lists kept by reference.
  stack_.push_back(Frame{&node, std::move(pointer)});
}

void JsonFieldReader::Error(const std::string& pointer, const std::string& what) {
  errors_.push_back(source_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + what);
}

const nlohmann::json* JsonFieldReader::Lookup(std::string_view name, std::string* pointer) {
  const Frame& top = stack_.back();
  if (top.node->is_array()) {
    // Names inside a list are the decimal indices that FieldVisitor's list overload generates;
    // std::stoul would throw on a name that is not a number.
    const size_t index = std::stoul(std::string(name));
    if (index >= top.node->size()) return nullptr;
    *pointer = top.pointer + "/" + std::string(name);
    return &(*top.node)[index];
  }
  if (!top.node->is_object()) return nullptr;
  auto it = top.node->find(name);
  if (it == top.node->end()) return nullptr;
  // Recorded as soon as the key is found, even if its value is then rejected, so a field of the
  // wrong type is not reported as unknown too.
  if (stack_.size() == 1) consumed_.emplace(name);
  *pointer = top.pointer + JsonPointerSegment(name);
  return &*it;
}

void JsonFieldReader::ReportUnknownKeys(const std::set<std::string, std::less<>>& ignored,
                                        std::string_view type_name) {
  const nlohmann::json& node = *stack_.front().node;
  if (!node.is_object()) return;
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (consumed_.count(it.key()) || ignored.count(it.key())) continue;
    Error(stack_.front().pointer + JsonPointerSegment(it.key()),
          "unknown field \"" + ShortenForMessage(it.key()) + "\" of " + std::string(type_name));
  }
}

void JsonFieldReader::Field(std::string_view name, bool& value) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr) return;
  if (!j->is_boolean()) return Error(at, "expected true or false, found " + Describe(*j));
  value = j->get<bool>();
}

void JsonFieldReader::Field(std::string_view name, int32_t& value) {
  int64_t wide = value;
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr) return;
  // True for signed and unsigned JSON integers alike, but not for 3.0, which is parsed as floating
  // point.
  if (!j->is_number_integer()) return Error(at, "expected a whole number, found " + Describe(*j));
  // Large unsigned values are caught before the conversion to int64_t, where 18446744073709551615
  // would turn into -1 and pass the range test below.
  if (j->is_number_unsigned() &&
      j->get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())) {
    return Error(at, "number out of range for a 32-bit integer");
  }
  wide = j->get<int64_t>();
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    return Error(at, "number out of range for a 32-bit integer");
  }
  value = static_cast<int32_t>(wide);
}

void JsonFieldReader::Field(std::string_view name, int64_t& value) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr) return;
  if (!j->is_number_integer()) return Error(at, "expected a whole number, found " + Describe(*j));
  // Only an unsigned value can exceed the range here, since the library stores negative integers
  // as int64_t already.
  if (j->is_number_unsigned() &&
      j->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
    return Error(at, "number out of range for a 64-bit integer");
  }
  value = j->get<int64_t>();
}

void JsonFieldReader::Field(std::string_view name, float& value) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr) return;
  if (!j->is_number()) return Error(at, "expected a number, found " + Describe(*j));
  // Read as double so that a value such as 1e39, beyond float's maximum of about 3.4e38, is
  // rejected before narrowing.
  const double d = j->get<double>();
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
    return Error(at, "number out of range");
  }
  value = static_cast<float>(d);
}

void JsonFieldReader::Field(std::string_view name, std::string& value) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr) return;
  if (!j->is_string()) return Error(at, "expected a string, found " + Describe(*j));
  value = j->get<std::string>();
}

// Fills `out` element by element, so a failure can leave it partly written. Callers pass a local
// array and copy it to the field only when this returns true. The array must have exactly `n`
// elements.
bool JsonFieldReader::ReadFloats(const nlohmann::json& j, float* out, size_t n,
                                 const std::string& pointer, const char* what) {
  if (!j.is_array() || j.size() != n) {
    Error(pointer, std::string("expected ") + what + ", found " + Describe(j));
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      Error(pointer + "/" + std::to_string(i), "expected a number, found " + Describe(j[i]));
      return false;
    }
    const double d = j[i].get<double>();
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
      Error(pointer + "/" + std::to_string(i), "number out of range");
      return false;
    }
    out[i] = static_cast<float>(d);
  }
  return true;
}

void JsonFieldReader::Field(std::string_view name, Vec2& value) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr) return;
  float f[2] = {0, 0};
  if (ReadFloats(*j, f, 2, at, "[x, y]")) value = Vec2(f[0], f[1]);
}

void JsonFieldReader::Field(std::string_view name, Vec3& value) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr) return;
  float f[3] = {0, 0, 0};
  if (ReadFloats(*j, f, 3, at, "[x, y, z]")) value = Vec3(f[0], f[1], f[2]);
}

void JsonFieldReader::Field(std::string_view name, ColorRGBA& value) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr) return;
  if (j->is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    const std::string s = j->get<std::string>();
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
      return Error(at, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    // Alpha keeps its 1 when the string has only six digits.
    float c[4] = {1, 1, 1, 1};
    // Takes one pair of digits per pass: three for 7 characters, four for 9. "#ff8000" gives 1,
    // 128 / 255 (about 0.502) and 0.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      const int hi = hex(s[1 + i * 2]);
      const int lo = hex(s[2 + i * 2]);
      if (hi < 0 || lo < 0) return Error(at, "expected hexadecimal digits in the colour");
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    value = ColorRGBA{c[0], c[1], c[2], c[3]};
    return;
  }
  // Array components are used as written, without the division by 255 that hexadecimal pairs get.
  // Three of them imply an alpha of 1.
  if (j->is_array() && j->size() == 3) {
    float f[3] = {1, 1, 1};
    if (ReadFloats(*j, f, 3, at, "[r, g, b]")) value = ColorRGBA{f[0], f[1], f[2], 1.0f};
    return;
  }
  // Every remaining shape ends up here, so ReadFloats' message also names the string form.
  float f[4] = {1, 1, 1, 1};
  if (ReadFloats(*j, f, 4, at, "[r, g, b, a] or \"#rrggbb\"")) {
    value = ColorRGBA{f[0], f[1], f[2], f[3]};
  }
}

void JsonFieldReader::Field(std::string_view name, KeyframeCurve& value) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  // An explicit null acts like an absent key: the field keeps its current value. The reference
  // fields below do the same.
  if (j == nullptr || j->is_null()) return;
  std::string error;
  // Parsed into a local, so a curve that fails leaves the field untouched.
  KeyframeCurve curve;
  if (!KeyframeCurveFromJson(*j, curve, error)) return Error(at, error);
  value = std::move(curve);
}

void JsonFieldReader::Field(std::string_view name, Ref<SceneObject>& value, Need /*need*/) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr || j->is_null()) return;
  if (!j->is_string())
    return Error(at, "expected an object path (a string), found " + Describe(*j));
  PendingReference ref;
  ref.path = j->get<std::string>();
  ref.scope = scope_;
  ref.where = source_ + ": " + at;
  // Captures the field by reference, so the field must stay at its address until the pending
  // references are resolved. For list elements, the list overload resizes the vector before
  // visiting any of them.
  ref.assign_object = [&value](SceneObject* o) { value = o; };
  pending_.push_back(std::move(ref));
}

void JsonFieldReader::ComponentReference(std::string_view name, const ComponentRefAccess& access) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr || j->is_null()) return;
  if (!j->is_string())
    return Error(at, "expected an object path (a string), found " + Describe(*j));
  PendingReference ref;
  ref.path = j->get<std::string>();
  ref.scope = scope_;
  ref.where = source_ + ": " + at;
  // Copied because the caller builds `access` as a temporary. The copied callbacks still refer to
  // the original field.
  ref.component = access;
  pending_.push_back(std::move(ref));
}

void JsonFieldReader::AssetReference(std::string_view name, const AssetRefAccess& access) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr || j->is_null()) return;
  if (!j->is_string())
    return Error(at, "expected a resource path (a string), found " + Describe(*j));
  const std::string path = j->get<std::string>();
  // The callback assigns its result to the field even when nothing loads, so on failure the field
  // is already null and only the reporting is left.
  if (access.load(resources_, path)) return;
  const std::string what = "no " + std::string(access.kind) + " loads from resource path \"" +
                           ShortenForMessage(path) + "\"";
  // This case is only logged and does not reach errors_.
  if (access.unset_when_not_loaded) {
    Log(source_ + ": " + at + ": " + what + "; it is left unset");
  } else {
    Error(at, what);
  }
}

// Writes to the log alone and leaves errors_ unchanged. Lookup serves here to find the JSON
// pointer for the message.
void JsonFieldReader::Unknown(std::string_view name, const std::string& what) {
  std::string at;
  if (Lookup(name, &at) == nullptr) return;  // not authored here: nothing to say
  Log(source_ + ": " + at + ": " + what);
}

bool JsonFieldReader::BeginList(std::string_view name, size_t& count) {
  std::string at;
  const nlohmann::json* j = Lookup(name, &at);
  if (j == nullptr) return false;
  if (!j->is_array()) {
    Error(at, "expected an array, found " + Describe(*j));
    return false;
  }
  // The caller resizes its vector to this count, so an authored array of 3 shrinks a default list
  // of 5.
  count = j->size();
  // Pushed only when returning true. The list overload calls EndList only in that case, which
  // keeps pushes and pops paired.
  stack_.push_back(Frame{j, at});
  return true;
}

void JsonFieldReader::EndList() {
  stack_.pop_back();
}

}  // namespace engine
