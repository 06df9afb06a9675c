/*
 * Loads a material from its JSON file by presenting its fields to the shared field reader as if
 * they belonged to a component. The loader parses the text, points the adapter at a new material,
 * lets the reader fill it and then checks for keys that no field claimed. Any collected error
 * discards the material.
 */
#include "engine/assets/material.h"

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "engine/resources/json_field_reader.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {
// Materials use the same readers as component fields.
struct MaterialFields final : Component {
  MS_COMPONENT(MaterialFields)
  Material* target = nullptr;
  // Dereferences target, so it must be set before the visit. The strings are the JSON keys.
  void VisitFields(FieldVisitor& v) override {
    v.Field("color", target->color);
    v.Field("transparent", target->transparent);
    v.Field("unlit", target->unlit);
  }
};
}  // namespace

std::shared_ptr<Material> Material::LoadAsset(Resources& resources, const std::string& path) {
  const auto text = resources.ReadText(path, {".json"});
  if (!text) {
    Log("material \"" + path + "\" not found");
    return nullptr;
  }
  const std::string source = path + ".json";
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    Log(source + ": not a JSON object");
    return nullptr;
  }
  auto material = std::make_shared<Material>();
  material->SetResourcePath(path);
  std::vector<std::string> errors;
  std::vector<PendingReference> pending;
  MaterialFields fields;
  fields.target = material.get();
  JsonFieldReader reader(json, source, "", nullptr, resources, errors, pending);
  fields.VisitFields(reader);
  reader.ReportUnknownKeys({"comment"}, "Material");
  // Errors are collected rather than stopping at the first, so one load logs them all.
  if (!errors.empty()) {
    for (const auto& e : errors) Log(e);
    return nullptr;
  }
  return material;
}

}  // namespace engine
