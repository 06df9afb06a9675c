#pragma once
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/field_visitor.h"

namespace engine {

// A reference named by object path, resolved once the whole template is built.
struct PendingReference {
  std::string path;  // from the scope's root; "" is the root itself
  SceneObject* scope = nullptr;
  std::string where;                                // "<file>: <json pointer>"
  ComponentRefAccess component;                     // set for component references
  std::function<void(SceneObject*)> assign_object;  // set for object references
};

// Reads one component's (or one override's) authored values from JSON through the
// component's field visitor. Errors name the file and the JSON pointer.
class JsonFieldReader final : public FieldVisitor {
 public:
  JsonFieldReader(const nlohmann::json& node, std::string source, std::string pointer,
                  SceneObject* scope, Resources& resources, std::vector<std::string>& errors,
                  std::vector<PendingReference>& pending);

  // Keys of the node that no field consumed (apart from `ignored`), reported as errors.
  void ReportUnknownKeys(const std::set<std::string, std::less<>>& ignored,
                         std::string_view type_name);

  void Field(std::string_view name, bool& value) override;
  void Field(std::string_view name, int32_t& value) override;
  void Field(std::string_view name, int64_t& value) override;
  void Field(std::string_view name, float& value) override;
  void Field(std::string_view name, std::string& value) override;
  void Field(std::string_view name, Vec2& value) override;
  void Field(std::string_view name, Vec3& value) override;
  void Field(std::string_view name, ColorRGBA& value) override;
  void Field(std::string_view name, KeyframeCurve& value) override;
  void Field(std::string_view name, Ref<SceneObject>& value, Need need = Need::Required) override;
  using FieldVisitor::Field;

 protected:
  void ComponentReference(std::string_view name, const ComponentRefAccess& access) override;
  void AssetReference(std::string_view name, const AssetRefAccess& access) override;
  void Unknown(std::string_view name, const std::string& what) override;
  bool BeginList(std::string_view name, size_t& count) override;
  void EndList() override;

 private:
  struct Frame {
    const nlohmann::json* node;
    std::string pointer;
  };
  // The value of `name` in the current object (or element in the current list), or
  // nullptr when absent; *pointer receives its JSON pointer.
  const nlohmann::json* Lookup(std::string_view name, std::string* pointer);
  void Error(const std::string& pointer, const std::string& what);
  bool ReadFloats(const nlohmann::json& j, float* out, size_t n, const std::string& pointer,
                  const char* what);

  std::string source_;
  SceneObject* scope_;
  Resources& resources_;
  std::vector<std::string>& errors_;
  std::vector<PendingReference>& pending_;
  std::vector<Frame> stack_;
  std::set<std::string, std::less<>> consumed_;
};

// "a/b" -> "/a/b"-style JSON pointer segment escaping.
std::string JsonPointerSegment(std::string_view key);

}  // namespace engine
