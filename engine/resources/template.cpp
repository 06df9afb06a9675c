/*
 * Parses JSON text into a Template and builds scene objects from it. Build runs one Builder over
 * the JSON tree, under a detached and inactive root, while errors and unresolved references
 * collect in the builder's two vectors. ResolveReferences then fills in the references. Only a
 * build without errors is joined to its parent and, if asked, activated; otherwise its tree is
 * destroyed. Nested templates come through the Resources cache and the same BuildObject, and the
 * outer file's values are laid over them.
 */
#include "engine/resources/template.h"

#include <set>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/json_field_reader.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

namespace engine {

std::shared_ptr<Template> Template::FromText(std::string_view text, std::string source_name,
                                             std::string resource_path) {
  auto t = std::make_shared<Template>();
  t->source_name_ = std::move(source_name);
  t->resource_path_ = std::move(resource_path);
  // With exceptions off, malformed text gives a discarded value, which the next test catches.
  t->json_ = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (t->json_.is_discarded()) {
    // ParseJson names the line and column and never quotes the text (a broken token may be
    // 10^5 bytes long); a number beyond double's range is reported there too.
    const auto parsed = ParseJson(text, t->source_name_);
    Log(parsed ? t->source_name_ + ": not valid JSON"
               : parsed.error().where + ": not valid JSON: " + parsed.error().what);
    return nullptr;
  }
  if (!t->json_.is_object()) {
    Log(t->source_name_ + ": /: a template must be a JSON object");
    return nullptr;
  }
  return t;
}

// `path` has no extension: it stays that way as the resource path, while the source name used in
// messages gets ".json".
std::shared_ptr<Template> Template::LoadAsset(Resources& resources, const std::string& path) {
  const auto text = resources.ReadText(path, {".json"});
  if (!text) return nullptr;
  return FromText(*text, path + ".json", path);
}

namespace {

// Depth is 0 in the outermost template and grows by one with each nested one, so a "template"
// entry met at depth 16 is refused. This is what ends a template that includes itself.
constexpr int kMaxNesting = 16;
// Deeper object trees are refused: building, activating and destroying walk them
// recursively, and no authored content comes near this.
constexpr int kMaxObjectDepth = 64;

const std::set<std::string, std::less<>> kObjectKeys = {
    "name",       "active",   "position", "rotation",  "scale",
    "components", "children", "template", "overrides", "comment"};
const std::set<std::string, std::less<>> kComponentMetaKeys = {"type", "enabled", "comment"};
// The keys that may lie over an object that already exists. A nested template entry takes these
// plus "template" and "overrides", so "components" or "children" beside "template" is an unknown
// key. Under an override path, a key outside this set is taken as a component type.
const std::set<std::string, std::less<>> kOverrideObjectKeys = {"name",     "active", "position",
                                                                "rotation", "scale",  "comment"};

// Walks the JSON and creates objects and components as it goes. A mistake is recorded in `errors`
// and the walk goes on where it can, so one build reports many mistakes at once; the caller must
// discard the tree if `errors` is not empty.
class Builder {
 public:
  Builder(World& world, Resources& resources) : world_(world), resources_(resources) {}

  std::vector<std::string> errors;
  // References wait here until the whole tree exists, because a field may name an object that is
  // built after it.
  std::vector<PendingReference> pending;

  // Builds the object described by `node` of `file` under `parent` (never activating
  // anything: the root of the whole build is inactive until the end).
  SceneObject* BuildObject(const nlohmann::json& node, const std::string& file,
                           const std::string& pointer, SceneObject* parent, SceneObject* scope,
                           int depth) {
    // Counts ancestors through the parent links, so the limit spans nested templates: the root has
    // 0, and an object that would have 64 is refused. The parent the finished tree will be joined
    // to is not counted, as the root is still detached.
    int object_depth = 0;
    for (SceneObject* p = parent; p != nullptr; p = p->Parent()) ++object_depth;
    if (object_depth >= kMaxObjectDepth) {
      Error(file, pointer,
            "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      return nullptr;
    }
    if (!node.is_object()) {
      Error(file, pointer, "expected an object");
      return nullptr;
    }
    // This comes before CreateObject because the nested template's own root becomes the object for
    // this entry.
    if (node.contains("template")) return BuildNested(node, file, pointer, parent, scope, depth);

    SceneObject* object = world_.CreateObject(ReadName(node, file, pointer, "GameObject"), parent);
    // The build's root stays inactive until every value is set and every reference
    // resolved, so that no component is created half-built.
    if (parent == nullptr) object->SetActive(false);
    // A null scope marks the root of a template, outermost or nested. Its descendants from the
    // same file receive it as their scope, and their reference paths are searched from it.
    if (scope == nullptr) scope = object;
    ApplyPlacement(node, file, pointer, object);
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (!kObjectKeys.count(it.key())) {
        Error(file, pointer + JsonPointerSegment(it.key()),
              "unknown key \"" + ShortenForMessage(it.key()) + "\"");
      }
    }
    // "overrides" is in kObjectKeys only so that it gets this message instead of "unknown key".
    if (node.contains("overrides")) {
      Error(file, pointer + "/overrides", "overrides belong to a nested template entry");
    }
    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) {
        Error(file, pointer + "/components", "expected an array");
      } else {
        for (size_t i = 0; i < it->size(); ++i) {
          BuildComponent((*it)[i], file, pointer + "/components/" + std::to_string(i), object,
                         scope);
        }
      }
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) {
        Error(file, pointer + "/children", "expected an array");
      } else {
        for (size_t i = 0; i < it->size(); ++i) {
          // The result can be ignored: a child that returns null has already recorded its error,
          // and its siblings are still built and checked.
          BuildObject((*it)[i], file, pointer + "/children/" + std::to_string(i), object, scope,
                      depth);
        }
      }
    }
    return object;
  }

 private:
  // Builds the nested tree first, then applies this entry's name, placement and overrides, so the
  // outer file has the last word. A null return means that the error is already recorded.
  SceneObject* BuildNested(const nlohmann::json& node, const std::string& file,
                           const std::string& pointer, SceneObject* parent, SceneObject* scope,
                           int depth) {
    // The const operator[] needs the key to exist, which BuildObject has checked before calling.
    const auto& path_node = node["template"];
    if (!path_node.is_string()) {
      Error(file, pointer + "/template", "expected a resource path (a string)");
      return nullptr;
    }
    const std::string path = path_node.get<std::string>();
    if (depth >= kMaxNesting) {
      Error(file, pointer + "/template",
            "templates nest too deeply (a cycle?) at \"" + ShortenForMessage(path) + "\"");
      return nullptr;
    }
    // Goes through the cache, so a template used by many entries is parsed once. The error below
    // adds which entry asked for it.
    std::shared_ptr<Template> nested = resources_.Load<Template>(path);
    if (!nested) {
      Error(file, pointer + "/template",
            "no template loads from resource path \"" + ShortenForMessage(path) + "\"");
      return nullptr;
    }
    // The nested template's own references resolve within its own tree.
    SceneObject* object =
        BuildObject(nested->Json(), nested->SourceName(), "", parent, nullptr, depth + 1);
    if (object == nullptr) return nullptr;
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (it.key() != "template" && it.key() != "overrides" &&
          !kOverrideObjectKeys.count(it.key())) {
        Error(file, pointer + JsonPointerSegment(it.key()),
              "unknown key \"" + ShortenForMessage(it.key()) + "\"");
      }
    }
    // The nested root's current name is the fallback, so a "name" that is not a string leaves it
    // as it was.
    if (node.contains("name")) object->SetName(ReadName(node, file, pointer, object->Name()));
    ApplyPlacement(node, file, pointer, object);
    if (auto it = node.find("overrides"); it != node.end()) {
      // Overrides are written in the outer file, so their references are searched from the outer
      // scope, not from the nested root. With a null scope this entry is itself the root of its
      // file, and `object` serves as the scope.
      ApplyOverrides(*it, file, pointer + "/overrides", object, scope == nullptr ? object : scope);
    }
    return object;
  }

  // "overrides": { "<path in the nested template>": { "active": …, "position": …,
  //                "<ComponentType>": { "<field>": value, … } } }
  void ApplyOverrides(const nlohmann::json& overrides, const std::string& file,
                      const std::string& pointer, SceneObject* nested_root, SceneObject* scope) {
    if (!overrides.is_object()) {
      Error(file, pointer, "expected an object of object paths");
      return;
    }
    // A bad entry is skipped with an error and the remaining ones are still applied.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      const std::string at = pointer + JsonPointerSegment(it.key());
      SceneObject* target = nested_root->FindPath(it.key());
      if (target == nullptr) {
        Error(file, at,
              "the nested template has no object \"" + ShortenForMessage(it.key()) + "\"");
        continue;
      }
      if (!it->is_object()) {
        Error(file, at, "expected an object");
        continue;
      }
      ApplyPlacement(*it, file, at, target);
      if (it->contains("name")) target->SetName(ReadName(*it, file, at, target->Name()));
      for (auto field = it->begin(); field != it->end(); ++field) {
        // These keys were handled above; what is left must name a component type on the target.
        if (kOverrideObjectKeys.count(field.key())) continue;
        Component* component = nullptr;
        // If the target has several components of this type, the first one gets the values.
        for (Component* c : target->Components()) {
          if (c->TypeName() == field.key()) {
            component = c;
            break;
          }
        }
        const std::string field_at = at + JsonPointerSegment(field.key());
        if (component == nullptr) {
          Error(file, field_at,
                "object \"" + ShortenForMessage(it.key()) + "\" has no component " +
                    ShortenForMessage(field.key()));
          continue;
        }
        ReadComponentFields(*field, file, field_at, component, scope);
      }
    }
  }

  void BuildComponent(const nlohmann::json& node, const std::string& file,
                      const std::string& pointer, SceneObject* object, SceneObject* scope) {
    // The order matters: contains() guards the const operator[], which needs an object that has
    // the key.
    if (!node.is_object() || !node.contains("type") || !node["type"].is_string()) {
      Error(file, pointer, "a component needs a \"type\" string");
      return;
    }
    const std::string type = node["type"].get<std::string>();
    std::unique_ptr<Component> component = ComponentRegistry::Global().Create(type);
    if (!component) {
      Error(file, pointer + "/type", "unknown component type \"" + ShortenForMessage(type) + "\"");
      return;
    }
    // The object takes ownership, and `added` is the pointer to keep using after the move.
    Component* added = object->AddComponent(std::move(component));
    if (auto it = node.find("enabled"); it != node.end()) {
      if (it->is_boolean()) {
        added->SetEnabled(it->get<bool>());
      } else {
        Error(file, pointer + "/enabled", "expected true or false");
      }
    }
    // The whole node is passed, because field values sit beside "type" and "enabled" in the same
    // JSON object.
    ReadComponentFields(node, file, pointer, added, scope);
  }

  void ReadComponentFields(const nlohmann::json& node, const std::string& file,
                           const std::string& pointer, Component* component, SceneObject* scope) {
    if (!node.is_object()) {
      Error(file, pointer, "expected an object of field values");
      return;
    }
    JsonFieldReader reader(node, file, pointer, scope, resources_, errors, pending);
    component->VisitFields(reader);
    // Must follow VisitFields, since the reader can tell which keys are left over only after the
    // component has asked for its fields. The meta keys are exempt because they are not fields.
    reader.ReportUnknownKeys(kComponentMetaKeys, component->TypeName());
  }

  // A missing name gives `fallback` silently; a name of the wrong type gives it too, but records
  // an error that fails the build.
  std::string ReadName(const nlohmann::json& node, const std::string& file,
                       const std::string& pointer, const std::string& fallback) {
    auto it = node.find("name");
    if (it == node.end()) return fallback;
    if (!it->is_string()) {
      Error(file, pointer + "/name", "expected a string");
      return fallback;
    }
    return it->get<std::string>();
  }

  // Starts from the object's present values, so a key that is absent changes nothing: if a nested
  // template sets position and the outer entry gives only "rotation", the position stays. That
  // lets the same method serve new objects, nested entries and overrides.
  void ApplyPlacement(const nlohmann::json& node, const std::string& file,
                      const std::string& pointer, SceneObject* object) {
    // The reader needs somewhere to queue references, but none of the four placement fields is
    // one.
    std::vector<PendingReference> unused;
    // The object's own keys use the same readers as component fields.
    struct Placement final {
      Vec3 position, rotation, scale;
      bool active;
    } p{object->LocalPosition(), object->LocalEulerAngles(), object->LocalScale(),
        object->Parent() == nullptr ? authored_root_active_ : object->ActiveSelf()};
    JsonFieldReader reader(node, file, pointer, nullptr, resources_, errors, unused);
    reader.Field("position", p.position);
    reader.Field("rotation", p.rotation);
    reader.Field("scale", p.scale);
    reader.Field("active", p.active);
    object->SetLocalPosition(p.position);
    object->SetLocalEulerAngles(p.rotation);
    object->SetLocalScale(p.scale);
    // The build's root has no parent yet and must stay inactive, so its "active" value is only
    // noted for Build to use at the end.
    if (object->Parent() != nullptr)
      object->SetActive(p.active);
    else
      authored_root_active_ = p.active;
  }

  // An empty pointer means the top of the document and is shown as "/", as in "Prefab/Door.json:
  // /: expected an object".
  void Error(const std::string& file, const std::string& pointer, const std::string& what) {
    errors.push_back(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + what);
  }

 public:
  // The "active" value meant for the build's root, whose real flag is held false. ApplyPlacement
  // both starts from it and writes it back: if the root entry uses a template that says false, the
  // value stays false unless the entry has its own "active".
  bool authored_root_active_ = true;

 private:
  World& world_;
  Resources& resources_;
};

// Must run after the whole tree is built and before the root is activated. Entries are handled in
// queue order, so if two assign the same field the later one stays, yet both must resolve or the
// build fails.
void ResolveReferences(Builder& builder) {
  for (PendingReference& ref : builder.pending) {
    SceneObject* target = ref.scope != nullptr ? ref.scope->FindPath(ref.path) : nullptr;
    if (target == nullptr) {
      builder.errors.push_back(ref.where + ": the reference \"" + ShortenForMessage(ref.path) +
                               "\" names no object of this template");
      continue;
    }
    // A set `assign_object` marks a reference to an object; otherwise the entry wants a component,
    // which is looked for on the target.
    if (ref.assign_object) {
      ref.assign_object(target);
      continue;
    }
    Component* component = ref.component.find(*target);
    if (component == nullptr) {
      builder.errors.push_back(ref.where + ": object \"" + ShortenForMessage(ref.path) +
                               "\" has no " + std::string(ref.component.expected_type));
      continue;
    }
    ref.component.assign(component);
  }
}

}  // namespace

namespace {

// The common path of TryInstantiate and BuildInactive, which differ only in `activate`. The root
// is built without `parent`, so a failed build never appears under it and is undone by destroying
// one object.
InstantiateResult Build(World& world, const Template& source, SceneObject* parent, bool log_errors,
                        bool activate) {
  InstantiateResult result;
  Builder builder(world, Resources::Of(world));
  // Build under an inactive root so that nothing is created until every value is set.
  SceneObject* root =
      builder.BuildObject(source.Json(), source.SourceName(), "", nullptr, nullptr, 0);
  const bool authored_active = builder.authored_root_active_;
  ResolveReferences(builder);
  // A single error, even an unresolved reference, discards the whole tree.
  if (!builder.errors.empty() || root == nullptr) {
    if (root != nullptr) world.DestroyNow(root);
    if (log_errors) {
      for (const std::string& e : builder.errors) Log(e);
    }
    // Moved only after logging, since the move takes the messages out of the builder.
    result.errors = std::move(builder.errors);
    return result;
  }
  // Joining comes before activation, so that components created by SetActive already have their
  // final parent.
  root->SetParent(parent, false);
  // An authored "active" of false leaves the root inactive here too; BuildInactive callers find
  // the value in the result.
  if (activate) root->SetActive(authored_active);
  result.root = root;
  result.authored_active = authored_active;
  return result;
}

}  // namespace

InstantiateResult TryInstantiate(World& world, const Template& source, SceneObject* parent,
                                 bool log_errors) {
  return Build(world, source, parent, log_errors, true);
}

InstantiateResult BuildInactive(World& world, const Template& source, SceneObject* parent,
                                bool log_errors) {
  return Build(world, source, parent, log_errors, false);
}

// Returns null on failure. The messages go to the log only, so use TryInstantiate to get them as
// data.
SceneObject* Instantiate(World& world, const Template& source, SceneObject* parent) {
  return TryInstantiate(world, source, parent, true).root;
}

// `t` shares ownership, so the template outlives the build even if the cache is cleared meanwhile.
// A failed load returns null and adds no message here.
SceneObject* InstantiatePath(World& world, std::string_view path, SceneObject* parent) {
  std::shared_ptr<Template> t = Resources::Of(world).Load<Template>(path);
  if (!t) return nullptr;
  return Instantiate(world, *t, parent);
}

}  // namespace engine
