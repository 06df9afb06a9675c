#pragma once
#include <functional>
#include <vector>

#include "engine/ui/selectable.h"

namespace engine {

class World;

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
  // Runs after the listeners of every click of every button of `world` (the game's click
  // sound); one per world, the last one set wins, an empty function removes it.
  static void SetClickObserver(World& world, std::function<void()> observer);

  void OnPointerClick(const PointerEventData& data) override;

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
