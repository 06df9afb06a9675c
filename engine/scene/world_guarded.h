#pragma once
// World::Guarded, shared by the files that make up the world (never included elsewhere): a
// failure inside a component's lifecycle step is logged with its type and object, and the
// frame goes on.
#include <exception>

#include "engine/scene/world.h"

namespace engine {

template <class F>
void World::Guarded(Component* component, std::string_view moment, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    ReportFailure(component, moment, e.what());
  } catch (...) {
    ReportFailure(component, moment, "unknown failure");
  }
}

}  // namespace engine
