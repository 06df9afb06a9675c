#pragma once
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class Resources;
class SceneObject;
class KeyframeCurve;

// Whether a component can do its work with a reference left unset. The content check
// reports every unset Required reference (naming template, object and field); an Optional
// one is tested by the code that uses it. References are Required unless declared otherwise.
enum class Need { Required, Optional };

// How a visitor reaches a component reference field without knowing its type.
struct ComponentRefAccess {
  std::string_view expected_type;                // for messages
  std::function<bool(Component*)> assign;        // false when the component has another type
  std::function<Component*()> current;           // the referenced component, or nullptr
  std::function<Component*(SceneObject&)> find;  // the first matching component on an object
  Need need = Need::Required;
};

// T::kUnsetWhenNotLoaded, where T declares it.
template <class T>
constexpr bool AssetUnsetWhenNotLoaded() {
  if constexpr (requires { T::kUnsetWhenNotLoaded; }) {
    return T::kUnsetWhenNotLoaded;
  } else {
    return false;
  }
}

// How a visitor reaches an asset field (a resource loaded by path).
struct AssetRefAccess {
  std::string_view kind;                                     // "template", "material"…
  std::function<bool(Resources&, const std::string&)> load;  // false when nothing loads
  std::function<std::string()> current_path;                 // "" when unset
  Need need = Need::Required;
  // A path that loads nothing leaves the field unset instead of failing the template (the
  // loader has logged why): for assets whose absence the game can play without.
  bool unset_when_not_loaded = false;
};

// Each component declares its authored fields once, in VisitFields; the same
// declaration serves loading from templates, validation and debug dumps.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Field(std::string_view name, bool& value) = 0;
  virtual void Field(std::string_view name, int32_t& value) = 0;
  virtual void Field(std::string_view name, int64_t& value) = 0;
  virtual void Field(std::string_view name, float& value) = 0;
  virtual void Field(std::string_view name, std::string& value) = 0;
  virtual void Field(std::string_view name, Vec2& value) = 0;
  virtual void Field(std::string_view name, Vec3& value) = 0;
  virtual void Field(std::string_view name, ColorRGBA& value) = 0;
  virtual void Field(std::string_view name, KeyframeCurve& value) = 0;
  // An object of the same template, named by its path from the template's root.
  virtual void Field(std::string_view name, Ref<SceneObject>& value,
                     Need need = Need::Required) = 0;

  // The value just read under `name` names nothing known (`what` says so): a reader of
  // authored content logs it with the file and the place; the object is still made.
  virtual void Unknown(std::string_view /*name*/, const std::string& /*what*/) {}

  // Enumerations are authored as their integer values.
  template <class E>
  requires std::is_enum_v<E>
  void Field(std::string_view name, E& value) {
    auto raw = static_cast<int32_t>(value);
    Field(name, raw);
    value = static_cast<E>(raw);
  }

  // A component on an object of the same template (the first of the field's type).
  template <class T>
  requires std::derived_from<T, Component>
  void Field(std::string_view name, Ref<T>& value, Need need = Need::Required) {
    ComponentReference(name, ComponentRefAccess{
                                 T::kTypeName,
                                 [&value](Component* c) {
                                   auto* typed = dynamic_cast<T*>(c);
                                   if (typed == nullptr && c != nullptr) return false;
                                   value = typed;
                                   return true;
                                 },
                                 [&value]() -> Component* { return value.Get(); },
                                 [](SceneObject& o) -> Component* { return FindOn<T>(o); },
                                 need,
                             });
  }

  // An asset loaded by resource path; T provides kAssetKind and LoadAsset.
  template <class T>
  requires requires { std::remove_const_t<T>::kAssetKind; }
  void Field(std::string_view name, std::shared_ptr<T>& value, Need need = Need::Required) {
    AssetReference(name, AssetRefAccess{
                             std::remove_const_t<T>::kAssetKind,
                             [&value](Resources& r, const std::string& path) {
                               value = LoadFrom<std::remove_const_t<T>>(r, path);
                               return value != nullptr;
                             },
                             [&value]() { return value ? value->ResourcePath() : std::string(); },
                             need,
                             AssetUnsetWhenNotLoaded<std::remove_const_t<T>>(),
                         });
  }

  // Lists of any of the above; `need` applies to each element of a list of references.
  template <class T>
  void Field(std::string_view name, std::vector<T>& values, Need need = Need::Required) {
    size_t count = values.size();
    if (!BeginList(name, count)) return;
    values.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const std::string index = std::to_string(i);
      if constexpr (requires { this->Field(index, values[i], need); }) {
        Field(index, values[i], need);
      } else {
        Field(index, values[i]);
      }
    }
    EndList();
  }

 protected:
  virtual void ComponentReference(std::string_view name, const ComponentRefAccess& access) = 0;
  virtual void AssetReference(std::string_view name, const AssetRefAccess& access) = 0;
  // Enters the list `name`; `count` is the current size on entry and the size to use on
  // return. False when the list is absent (nothing to visit).
  virtual bool BeginList(std::string_view name, size_t& count) = 0;
  virtual void EndList() = 0;

 private:
  template <class T>
  static T* FindOn(SceneObject& object);
  template <class T>
  static std::shared_ptr<T> LoadFrom(Resources& resources, const std::string& path);
};

}  // namespace engine

#include "engine/resources/field_visitor_impl.h"
