#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"

namespace engine {

// Maps a component type name, as templates write it, to a factory. Every type is
// registered explicitly at start-up (static registration does not survive static
// libraries), by RegisterEngineComponents and the game's own registration function.
class ComponentRegistry {
 public:
  static ComponentRegistry& Global();

  template <class T>
  void Register() {
    factories_[std::string(T::kTypeName)] = [] { return std::make_unique<T>(); };
  }
  std::unique_ptr<Component> Create(std::string_view type_name) const;
  bool Has(std::string_view type_name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, std::function<std::unique_ptr<Component>()>, std::less<>> factories_;
};

}  // namespace engine
