/*
 * Flattens the laid-out UI into draw items for the renderer. LayOutUi supplies the placed nodes,
 * the UiTree the images and labels of each, and every live one becomes an item with its own draw
 * order. The items are then sorted by canvas order.
 */
#include "engine/ui/ui_draw_list.h"

#include <algorithm>

#include "engine/assets/sprite.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_tree.h"

namespace engine {

namespace {

// The layout of the frame, kept between frames for its storage.
struct DrawListScratch {
  std::vector<PlacedUiNode> nodes;
};

}  // namespace

std::vector<UiDrawItem> CollectUi(World& world) {
  std::vector<UiDrawItem> items;
  CollectUi(world, items);
  return items;
}

void CollectUi(World& world, std::vector<UiDrawItem>& items) {
  std::vector<PlacedUiNode>& nodes = world.State<DrawListScratch>().nodes;
  LayOutUi(world, nodes);
  UiTree& tree = UiTree::Of(world);
  const std::vector<UiTree::Entry>& entries = tree.Entries(world);
  size_t count = 0;
  // Hands out old elements before adding new ones. A reused item still holds its last contents, so
  // both branches below must write every field. The reference is good until the next call, which
  // may grow the vector.
  const auto next = [&]() -> UiDrawItem& {
    if (count == items.size()) items.emplace_back();
    return items[count++];
  };
  int32_t draw_order = 0;
  for (const PlacedUiNode& placed : nodes) {
    const UiNode& node = placed.node;
    const UiTree::Entry& entry = entries[placed.entry];
    for (const Image* image : tree.Images(entry)) {
      if (!image->IsLive()) continue;
      UiDrawItem& item = next();
      item.kind = UiDrawItem::Kind::Quad;
      item.rect = node.rect;
      item.color = image->color;
      item.sprite = image->sprite;
      item.fill = image->filled ? image->FillAmount() : 1.0f;
      item.direction = image->fillDirection;
      item.text.clear();
      item.fontSize = 0.0f;
      item.alignment = TextAlignment::Center;
      item.sortingOrder = node.sortingOrder;
      // Counts items, not nodes: an object with an image and a label uses two numbers, the image's
      // being the lower.
      item.drawOrder = draw_order++;
    }
    for (const TextLabel* label : tree.Labels(entry)) {
      if (!label->IsLive()) continue;
      UiDrawItem& item = next();
      item.kind = UiDrawItem::Kind::Text;
      item.rect = node.rect;
      item.color = label->color;
      item.sprite.reset();
      item.fill = 1.0f;
      item.direction = ImageFillDirection::LeftToRight;
      item.text = label->Text();  // assigned into the kept storage
      // An authored size of 24 at a scale of 1.5 gives 36 pixels.
      item.fontSize = label->fontSize * node.scale;
      item.alignment = label->alignment;
      item.sortingOrder = node.sortingOrder;
      item.drawOrder = draw_order++;
    }
  }
  // Drops what is left over from a longer earlier list.
  items.resize(count);
  // Ascending sorting order, drawing order within one: drawOrder is unique and rises along
  // the list, so this is the stable sort by sorting order, without its buffer.
  const auto before = [](const UiDrawItem& a, const UiDrawItem& b) {
    return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder
                                            : a.drawOrder < b.drawOrder;
  };
  // Without a canvas order that falls along the walk, the list is already in place and the sort is
  // skipped.
  if (!std::is_sorted(items.begin(), items.end(), before)) {
    std::sort(items.begin(), items.end(), before);
  }
}

}  // namespace engine
