#pragma once
#include <functional>
#include <vector>

#include "engine/scene/component.h"

namespace engine {

// A button: a click is a press and a release over its UI rectangle. Listeners run in the
// order they were added.
class Button : public Component {
  MS_COMPONENT(Button)
  void AddClickListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  // Runs every listener (the pointer routing calls it; QA scripts may too).
  void Click();
  bool interactable = true;
  void VisitFields(FieldVisitor& v) override;

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
