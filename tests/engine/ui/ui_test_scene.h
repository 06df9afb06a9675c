#pragma once
// A small UI built in code for the toolkit's tests: a root canvas and helpers to add
// rectangles, widgets that record what the pointer routing tells them, and pointer steps.

#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"

namespace engine::ui_test {

// Writes "<name> <event>" for every notification into a shared journal.
class RecordingWidget final : public Selectable {
  MS_COMPONENT(RecordingWidget)
  std::vector<std::string>* journal = nullptr;

  void OnPointerDown(const PointerEventData& d) override {
    Selectable::OnPointerDown(d);
    Write("down");
  }
  void OnPointerUp(const PointerEventData& d) override {
    Selectable::OnPointerUp(d);
    Write("up");
  }
  void OnPointerEnter(const PointerEventData& d) override {
    Selectable::OnPointerEnter(d);
    Write("enter");
  }
  void OnPointerExit(const PointerEventData& d) override {
    Selectable::OnPointerExit(d);
    Write("exit");
  }
  void OnPointerClick(const PointerEventData& d) override {
    Selectable::OnPointerClick(d);
    Write("click");
  }

 private:
  void Write(const char* what) {
    if (journal != nullptr) journal->push_back(Owner().Name() + " " + what);
  }
};

struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0.0f, 0.0f};
  Vec2 size{100.0f, 100.0f};
};

class UiScene {
 public:
  UiScene() { canvas = AddCanvasRoot("Canvas", 0); }

  SceneObject* AddCanvasRoot(const std::string& name, int32_t order) {
    SceneObject* root = world.CreateObject(name);
    root->AddComponent<Canvas>()->sortingOrder = order;
    return root;
  }

  SceneObject* AddRect(const std::string& name, SceneObject* parent, const RectLayout& layout) {
    SceneObject* o = world.CreateObject(name, parent);
    UiRect* r = o->AddComponent<UiRect>();
    r->anchorMin = layout.anchorMin;
    r->anchorMax = layout.anchorMax;
    r->pivot = layout.pivot;
    r->anchoredPosition = layout.position;
    r->sizeDelta = layout.size;
    return o;
  }

  // A recording widget with a centred rectangle of `size` at `position`.
  RecordingWidget* AddWidget(const std::string& name, SceneObject* parent, Vec2 position,
                             Vec2 size) {
    SceneObject* o =
        AddRect(name, parent, RectLayout{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size});
    RecordingWidget* w = o->AddComponent<RecordingWidget>();
    w->journal = &journal;
    return w;
  }

  // Pointer steps, one frame each.
  void Press(Vec2 p) { Step(p, true); }
  void Move(Vec2 p) { Step(p, PointerInput::Of(world).Pressed()); }
  void Release(Vec2 p) { Step(p, false); }
  void Step(Vec2 p, bool pressed) {
    PointerInput::Of(world).SetPointer(p, pressed);
    world.Tick(1.0f / 60.0f);
  }

  World world;
  SceneObject* canvas = nullptr;
  std::vector<std::string> journal;
};

}  // namespace engine::ui_test
