#pragma once
// Out-of-line parts of FieldVisitor that need the full scene and resources headers.
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"

namespace engine {

template <class T>
T* FieldVisitor::FindOn(SceneObject& object) {
  return object.GetComponent<T>();
}

template <class T>
std::shared_ptr<T> FieldVisitor::LoadFrom(Resources& resources, const std::string& path) {
  return resources.Load<T>(path);
}

}  // namespace engine
