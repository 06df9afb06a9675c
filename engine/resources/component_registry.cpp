/*
 * Creates components by type name from a process-wide table of factories.
 */
#include "engine/resources/component_registry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
  // Constructed on the first call, so it does not depend on the initialisation order of other
  // statics.
  static ComponentRegistry registry;
  return registry;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view type_name) const {
  auto it = factories_.find(type_name);
  // An unregistered name yields nullptr, which the caller has to handle.
  if (it == factories_.end()) return nullptr;
  return it->second();
}

bool ComponentRegistry::Has(std::string_view type_name) const {
  return factories_.find(type_name) != factories_.end();
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, factory] : factories_) names.push_back(name);
  return names;
}

}  // namespace engine
