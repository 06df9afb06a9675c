#pragma once
#include <memory>
#include <vector>

#include "engine/ui/image.h"
#include "ui/screen.h"

namespace engine {
class Sprite;
}

// The loading screen: a looping sprite sequence, one frame every 0.03 s.
class LoadingUI final : public ScreenComponent {
  MS_COMPONENT(LoadingUI)
  std::vector<std::shared_ptr<const engine::Sprite>> loadImages;
  engine::Ref<engine::Image> loadingImage;

  void Show() override;
  void UpdateAni(float deltaTime);
  void ResetAni();
  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate() override;

 private:
  float _timing = 0.0f;
};
