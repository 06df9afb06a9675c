#pragma once
// The UI branches of the scene, flattened in drawing order and kept between frames: built
// again only when the scene's shape changes (World::StructureVersion), so that a frame's
// layout, draw list and pointer hits visit the UI objects alone, with no search of the
// scene for canvases and no type test per object.

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Canvas;
class Component;
class Image;
class SceneObject;
class Selectable;
class TextLabel;
class UiRect;
class World;

class UiTree {
 public:
  // One object of a UI branch: a branch starts at the topmost object carrying a Canvas, in
  // scene order, and holds everything below it, each object before its children.
  struct Entry {
    SceneObject* object = nullptr;
    int32_t parent = -1;             // index of the parent's entry; -1 for the root of a branch
    uint32_t end = 0;                // one past the last entry of this object's subtree
    const Canvas* canvas = nullptr;  // the object's first Canvas (live or not)
    const UiRect* rect = nullptr;    // the object's first UiRect
    // The object's Images, TextLabels and Selectables (live or not), in component order:
    // ranges of Components().
    uint32_t images = 0, image_count = 0;
    uint32_t labels = 0, label_count = 0;
    uint32_t selectables = 0, selectable_count = 0;
  };

  static UiTree& Of(World& world);

  // The entries, rebuilt first if the scene's shape has changed since the last call.
  // Valid until the next change of the scene's shape.
  const std::vector<Entry>& Entries(World& world);
  std::span<const Image* const> Images(const Entry& e) const;
  std::span<const TextLabel* const> Labels(const Entry& e) const;
  std::span<const Selectable* const> Selectables(const Entry& e) const;

 private:
  void Rebuild(World& world);
  void AddBranch(SceneObject& object, int32_t parent);

  static constexpr uint64_t kNever = ~uint64_t{0};
  uint64_t built_at_ = kNever;
  std::vector<Entry> entries_;
  std::vector<const Image*> images_;
  std::vector<const TextLabel*> labels_;
  std::vector<const Selectable*> selectables_;
  std::vector<const SceneObject*> canvas_owners_;  // scratch of Rebuild
};

}  // namespace engine
