#pragma once
#include <functional>
#include <vector>

#include "engine/ui/selectable.h"

namespace engine {

// A button: a press and a release over its UI rectangle click it (while interactable).
// Listeners run in the order they were added.
class Button : public Selectable {
  MS_COMPONENT(Button)
  void AddClickListener(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
  }
  // Runs every listener, whatever the button's state (the pointer routing clicks only live,
  // interactable buttons; QA scripts may call it directly). A listener may destroy the
  // button; the remaining listeners still run.
  void Click();

  void OnPointerClick(const PointerEventData& data) override;

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
