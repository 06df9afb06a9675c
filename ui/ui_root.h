#pragma once
#include <string>
#include <string_view>

#include "core/mono_singleton.h"
#include "engine/components/camera.h"
#include "engine/resources/template.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"

// The one holder of every screen: screens are templates instantiated as its direct
// children and live for the whole process. Its on-creation work is only the single-instance
// registration. Callers show a screen by find, else load, then Show (ShowUI does all three).
class UIRoot final : public MonoSingleton<UIRoot> {
  MS_COMPONENT(UIRoot)

  engine::Ref<engine::Camera> UICamera;
  engine::Ref<engine::Image> Splash;

  // The first direct child (in child order) carrying a T, active or not; else null.
  template <class T>
  T* FindUI();
  // Instantiates the screen template at `name` as the last child; its T, or null.
  template <class T>
  T* LoadUI(std::string_view name);
  // Find, else load, then show (logs and does nothing when the template is missing).
  template <class T>
  T* ShowUI(std::string_view name);

  void ShowLoadingUI();
  void HideLoadingUI();

  void VisitFields(engine::FieldVisitor& v) override;
};

template <class T>
T* UIRoot::FindUI() {
  engine::SceneObject& root = Owner();
  for (size_t i = 0; i < root.ChildCount(); ++i) {
    if (T* found = root.Child(i)->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* UIRoot::LoadUI(std::string_view name) {
  engine::SceneObject* screen = engine::InstantiatePath(GetWorld(), name, &Owner());
  if (screen == nullptr) return nullptr;
  T* found = screen->GetComponent<T>();
  // A template without the screen's type shows nothing and must leave nothing behind.
  if (found == nullptr) GetWorld().DestroyNow(screen);
  return found;
}

// One log line: the screen template at `name` is missing or its root has no `type`.
void LogMissingScreen(std::string_view name, std::string_view type);

template <class T>
T* UIRoot::ShowUI(std::string_view name) {
  T* screen = FindUI<T>();
  if (screen == nullptr) screen = LoadUI<T>(name);
  if (screen == nullptr) {
    LogMissingScreen(name, T::kTypeName);
    return nullptr;
  }
  screen->Show();
  return screen;
}
