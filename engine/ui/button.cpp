#include "engine/ui/button.h"

namespace engine {

void Button::Click() {
  // A copy: a listener may add listeners, or destroy this button.
  const std::vector<std::function<void()>> listeners = listeners_;
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
}

void Button::OnPointerClick(const PointerEventData& data) {
  Selectable::OnPointerClick(data);
  if (interactable && IsLive()) Click();
}

}  // namespace engine
