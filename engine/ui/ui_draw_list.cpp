#include "engine/ui/ui_draw_list.h"

#include <algorithm>

#include "engine/assets/sprite.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_layout.h"

namespace engine {

std::vector<UiDrawItem> CollectUi(World& world) {
  std::vector<UiDrawItem> items;
  int32_t next = 0;
  ForEachUiNode(world, [&](const UiNode& node) {
    for (const Image* image : node.object->GetComponents<Image>()) {
      if (!image->IsLive()) continue;
      UiDrawItem item;
      item.kind = UiDrawItem::Kind::Quad;
      item.rect = node.rect;
      item.color = image->color;
      item.sprite = image->sprite;
      item.fill = image->filled ? image->FillAmount() : 1.0f;
      item.direction = image->fillDirection;
      item.sortingOrder = node.sortingOrder;
      item.drawOrder = next++;
      items.push_back(std::move(item));
    }
    for (const TextLabel* label : node.object->GetComponents<TextLabel>()) {
      if (!label->IsLive()) continue;
      UiDrawItem item;
      item.kind = UiDrawItem::Kind::Text;
      item.rect = node.rect;
      item.color = label->color;
      item.text = label->Text();
      item.fontSize = label->fontSize * node.scale;
      item.alignment = label->alignment;
      item.sortingOrder = node.sortingOrder;
      item.drawOrder = next++;
      items.push_back(std::move(item));
    }
  });
  std::stable_sort(items.begin(), items.end(), [](const UiDrawItem& a, const UiDrawItem& b) {
    return a.sortingOrder < b.sortingOrder;
  });
  return items;
}

}  // namespace engine
