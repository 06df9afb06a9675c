/*
 * Lists the required references that hold nothing in a tree of objects. Walk sends a fresh
 * UnsetReferenceFinder through each component's fields, turns the names it collects into full
 * lines, then goes on to the children, so a parent's lines come before those of its children. The
 * tree itself is only read.
 */
#include "engine/resources/unset_references.h"

#include "engine/resources/field_visitor.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Visits one component's fields without changing them and notes the unset required
// references.
class UnsetReferenceFinder final : public FieldVisitor {
 public:
  // Keeps a reference to the caller's vector, which must outlive the finder.
  explicit UnsetReferenceFinder(std::vector<std::string>& unset) : unset_(unset) {}

  // Plain values have no unset state, so these overloads do nothing.
  void Field(std::string_view, bool&) override {}
  void Field(std::string_view, int32_t&) override {}
  void Field(std::string_view, int64_t&) override {}
  void Field(std::string_view, float&) override {}
  void Field(std::string_view, std::string&) override {}
  void Field(std::string_view, Vec2&) override {}
  void Field(std::string_view, Vec3&) override {}
  void Field(std::string_view, ColorRGBA&) override {}
  void Field(std::string_view, KeyframeCurve&) override {}
  void Field(std::string_view name, Ref<SceneObject>& value, Need need) override {
    if (need == Need::Required && !value) unset_.push_back(Path(name));
  }
  using FieldVisitor::Field;

 protected:
  void ComponentReference(std::string_view name, const ComponentRefAccess& access) override {
    if (access.need == Need::Required && access.current() == nullptr) unset_.push_back(Path(name));
  }
  void AssetReference(std::string_view name, const AssetRefAccess& access) override {
    // An asset counts as set once it has a path, whether or not anything loaded from it.
    if (access.need == Need::Required && access.current_path().empty()) {
      unset_.push_back(Path(name));
    }
  }
  // `count` is left alone so that the list keeps its size. The name pushed here is popped by
  // EndList, so the two calls must pair up.
  bool BeginList(std::string_view name, size_t& /*count*/) override {
    lists_.emplace_back(name);
    return true;
  }
  void EndList() override { lists_.pop_back(); }

 private:
  // Puts the open lists in front of the name: inside list "Doors", element "3" becomes "Doors/3".
  std::string Path(std::string_view name) const {
    std::string path;
    for (const std::string& list : lists_) path += list + "/";
    return path + std::string(name);
  }
  std::vector<std::string>& unset_;
  std::vector<std::string> lists_;
};

void Walk(SceneObject& object, const std::string& path, std::string_view source,
          std::vector<std::string>& lines) {
  for (Component* component : object.Components()) {
    std::vector<std::string> unset;
    UnsetReferenceFinder finder(unset);
    component->VisitFields(finder);
    for (const std::string& field : unset) {
      lines.push_back(std::string(source) + ": " + (path.empty() ? "(root)" : path) + ": " +
                      std::string(component->TypeName()) + "." + field + " is not set");
    }
  }
  for (size_t i = 0; i < object.ChildCount(); ++i) {
    SceneObject* child = object.Child(i);
    // The empty root path adds no leading slash: a child gives "Arm", and its own child
    // "Arm/Hand".
    Walk(*child, path.empty() ? child->Name() : path + "/" + child->Name(), source, lines);
  }
}

}  // namespace

std::vector<std::string> FindUnsetReferences(SceneObject& root, std::string_view source) {
  std::vector<std::string> lines;
  Walk(root, "", source, lines);
  return lines;
}

}  // namespace engine
