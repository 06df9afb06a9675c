#include "engine/ui/button.h"

#include "engine/scene/world.h"

namespace engine {
namespace {
struct ClickObserver {
  std::function<void()> observer;
};
}  // namespace

void Button::SetClickObserver(World& world, std::function<void()> observer) {
  world.State<ClickObserver>().observer = std::move(observer);
}

void Button::Click() {
  World& world = GetWorld();  // before the listeners: one may destroy this button
  // A copy: a listener may add listeners, or destroy this button.
  const std::vector<std::function<void()>> listeners = listeners_;
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
  // A copy for the same reason.
  const std::function<void()> observer = world.State<ClickObserver>().observer;
  if (observer) observer();
}

void Button::OnPointerClick(const PointerEventData& data) {
  Selectable::OnPointerClick(data);
  if (interactable && IsLive()) Click();
}

}  // namespace engine
