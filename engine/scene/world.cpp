#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/platform/log.h"

namespace engine {

namespace {
World* g_current = nullptr;
// Every live world, oldest first; the newest is the current one (or, while it is taken down,
// the world being taken down).
std::vector<World*> g_live_worlds;
// Starts at 1, so that 0 can stand for "no world yet", as in a default serial_ or in
// logged_for_world below.
uint32_t g_next_serial = 1;
}  // namespace

size_t detail::NextTypeSlot() {
  // The counter is shared by all worlds and TypeSlot keeps each type's number, so a type has the
  // same slot in every world. The numbers follow the order of first use.
  static size_t next = 0;
  return next++;
}

Object* ResolveHandle(uint32_t world_serial, Handle handle) {
  World* world = g_current;
  // Worlds number their slots independently, so a handle from another world could match an
  // unrelated object here; the serial rules that out.
  if (world == nullptr || world->Serial() != world_serial) return nullptr;
  return world->Resolve(handle);
}

uint32_t SerialOf(const World& world) {
  return world.Serial();
}

namespace detail {
CurrentSlots g_current_slots;

void FailOnMisuse(const std::string& message) {
#ifndef NDEBUG
  Log(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
#else
  throw std::logic_error(message);
#endif
}

namespace {

World* LiveWorldOf(uint32_t serial) {
  for (World* world : g_live_worlds) {
    if (world->Serial() == serial) return world;
  }
  return nullptr;
}

// "(made in world 3, now taken down; world 4 is current)".
std::string WhereFrom(uint32_t serial) {
  std::string where = "(made in world " + std::to_string(serial);
  if (LiveWorldOf(serial) == nullptr) where += ", now taken down";
  if (g_current != nullptr) {
    where += "; world " + std::to_string(g_current->Serial()) + " is current)";
  } else {
    where += "; no world is running)";
  }
  return where;
}

std::string DescribeIn(uint32_t serial, Handle handle) {
  const World* world = LiveWorldOf(serial);
  // The tombs go with their world, so once it is gone nothing more exact than "an object" can be
  // said.
  return world != nullptr ? world->Describe(handle) : std::string("an object");
}

}  // namespace

void ReferenceOutsideItsWorld(uint32_t world_serial, Handle handle) {
  const std::string message = "misuse: a reference to " + DescribeIn(world_serial, handle) +
                              " used outside its world " + WhereFrom(world_serial);
#ifndef NDEBUG
  FailOnMisuse(message);
#else
  // Read as null, as before; said once per world, not once per read.
  static uint32_t logged_for_world = 0;
  if (logged_for_world != world_serial) {
    logged_for_world = world_serial;
    Log(message + " (said once per world)");
  }
#endif
}

void DereferencedNothing(uint32_t world_serial, Handle handle) {
  std::string message = "use of an empty or destroyed reference: ";
  // The order of the tests matters: a handle from another world must be sorted out before
  // g_current describes it, or the message could name an unrelated object that has the same slot.
  if (!handle) {
    message += "the reference is empty";
  } else if (g_current == nullptr || g_current->Serial() != world_serial) {
    message +=
        DescribeIn(world_serial, handle) + " used outside its world " + WhereFrom(world_serial);
  } else {
    message += g_current->Describe(handle) + " was destroyed";
  }
  FailOnMisuse(message);
}
}  // namespace detail

void World::PublishSlots() {
  // An older world that is still alive may register objects too; without this test it would
  // redirect references to its own table.
  if (g_current != this) return;
  detail::g_current_slots = detail::CurrentSlots{serial_, slots_.data(), slots_.SlotCount()};
}

World::World() : serial_(g_next_serial++) {
  // Keeps owned_ indexed by slot from the start. tombs_ stays empty until the first Register,
  // which is why Describe checks its size.
  owned_.emplace_back();  // slot 0 stays null
  g_live_worlds.push_back(this);
  g_current = this;
  PublishSlots();
}

World::~World() {
  // Taken down out of order (a newer world still runs): this one is current for its own
  // teardown, so that its objects' callbacks resolve their references in their own world.
  if (g_current != this) {
    g_current = this;
    PublishSlots();
  }
  // Take every object out, with its callbacks, while the state it may use still exists.
  while (!roots_.empty()) DestroyNow(roots_.back());
  // Freed before the systems and state, since the destructors of the dead objects may still look
  // those up.
  graveyard_.clear();
  // From here on Remember stores nothing, so no by-slot entry can be left pointing at a value that
  // is about to go.
  tearing_down_ = true;
  state_by_slot_.clear();
  system_by_slot_.clear();
  // Systems go in reverse run order and before the state values, which they may still use in their
  // destructors.
  for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) it->reset();
  systems_.clear();
  // Newest first: if the constructor of one state value asks for a second, the second is recorded
  // first and so outlives the value that uses it.
  for (auto it = state_order_.rbegin(); it != state_order_.rend(); ++it) state_.erase(*it);
  // Must precede the choice of the next current world, or back() could return this one.
  std::erase(g_live_worlds, this);
  // With worlds 1, 2 and 3 alive, destroying 2 makes it current for its own teardown and then
  // hands over to 3.
  if (g_current == this) {
    // The newest world still running (this one's predecessor if it was the newest).
    g_current = g_live_worlds.empty() ? nullptr : g_live_worlds.back();
    if (g_current != nullptr) {
      g_current->PublishSlots();
    } else {
      // Clears the mirror, which would otherwise keep pointing into the slot table of the
      // destroyed world.
      detail::g_current_slots = detail::CurrentSlots{};
    }
  }
}

World& World::Current() {
  if (g_current == nullptr) throw std::logic_error("no world is running");
  return *g_current;
}

World* World::CurrentOrNull() {
  return g_current;
}

Object* World::Resolve(Handle handle) const {
  Object* const* object = slots_.Find(handle.slot, handle.generation);
  return object != nullptr ? *object : nullptr;
}

std::string World::Describe(Handle handle) const {
  if (Object* object = Resolve(handle)) {
    if (const auto* scene_object = dynamic_cast<const SceneObject*>(object)) {
      return "\"" + scene_object->Name() + "\"";
    }
    // Whatever is not a SceneObject is taken to be a Component; a third kind of Object would make
    // this cast invalid, here and in Unregister.
    const auto* component = static_cast<const Component*>(object);
    std::string text(component->TypeName());
    text += " on \"" + (component->owner_ != nullptr ? component->owner_->Name() : "?") + "\"";
    return text;
  }
  // A tomb remembers only the last object that died in its slot, so the generation must match
  // before its name is used.
  if (handle.slot < tombs_.size() && handle.slot != 0 &&
      tombs_[handle.slot].generation == handle.generation) {
    const Tomb& tomb = tombs_[handle.slot];
    std::string text(tomb.type);
    if (!text.empty()) text += " on ";
    text += "\"" + std::string(tomb.name.data(), tomb.name_length) + "\"";
    return text;
  }
  return "an object destroyed earlier";
}

void World::Register(std::unique_ptr<Object> object) {
  const uint32_t index = slots_.Acquire(object.get());
  if (index >= owned_.size()) {
    owned_.resize(index + 1);
    tombs_.resize(index + 1);
    PublishSlots();  // the table may have moved
    // An (de)activation snapshots at most every object and component: with room for all of
    // them, switching a branch on or off never allocates.
    component_stack_.reserve(owned_.capacity());
    object_stack_.reserve(owned_.capacity());
  }
  object->world_ = this;
  object->handle_ = Handle{index, slots_.GenerationOf(index)};
  object->alive_ = true;
  owned_[index] = std::move(object);
}

void World::Unregister(Object* object) {
  // The tomb is filled first, while the object's handle, owner and name can still be read.
  Tomb& tomb = tombs_[object->handle_.slot];
  tomb.generation = object->handle_.generation;
  const SceneObject* named = dynamic_cast<const SceneObject*>(object);
  if (named != nullptr) {
    tomb.type = {};
  } else {
    const auto* component = static_cast<const Component*>(object);
    tomb.type = component->TypeName();
    // The owner's name is read through this pointer, so a component has to be unregistered before
    // its owner's memory is freed.
    named = component->owner_;
  }
  const std::string_view name = named != nullptr ? std::string_view(named->Name()) : "?";
  // A name of 60 bytes keeps its first 47, the size of the array, which also fits the uint8_t
  // length.
  tomb.name_length = static_cast<uint8_t>(std::min(name.size(), tomb.name.size()));
  std::copy_n(name.data(), tomb.name_length, tomb.name.data());
  object->alive_ = false;
  // The memory moves to the graveyard, freed after the frame: a callback that destroyed
  // its own object can still return through it.
  graveyard_.push_back(std::move(owned_[object->handle_.slot]));
  // The object pointer is still good here, because the graveyard now owns the memory. The slot is
  // released last, after everything indexed by it has been moved out.
  slots_.Release(object->handle_.slot);
  needs_compact_ = true;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto owned = std::make_unique<SceneObject>();
  SceneObject* object = owned.get();
  Register(std::move(owned));
  ++live_objects_;
  object->name_ = std::move(name);
  ++structure_version_;
  objects_created_since_numbering_ = true;
  // A null or dead parent is not an error: the object becomes a root.
  if (parent != nullptr && parent->IsAlive()) {
    object->parent_ = parent;
    parent->children_.push_back(object);
  } else {
    roots_.push_back(object);
  }
  // Has to follow the linking above, since it reads parent_; an object made under an inactive
  // parent starts inactive.
  object->UpdateActiveInHierarchy();
  return object;
}

void World::AttachComponent(SceneObject* owner, Component* component) {
  component->owner_ = owner;
  component->attach_serial_ = next_attach_serial_++;
  owner->components_.push_back(component);
  // The update passes visit only the components whose type has that step.
  const uint8_t steps = component->PerFrameSteps();
  // The two tests are independent, so a component with both steps joins both lists.
  if ((steps & Component::kEveryFrame) != 0) update_components_.push_back(component);
  if ((steps & Component::kAfterUpdate) != 0) late_components_.push_back(component);
  ++live_components_;
  ++structure_version_;
  JoinLists(component, ListMembership::WhileAttached);
  // Comes last, when the owner, the lists and the counters already include the component. Under an
  // inactive owner the creation is left for later.
  if (owner->ActiveInHierarchy()) CreateComponent(component);
}

void World::ClearScene() {
  // A copy, because DestroyNow changes roots_ during the loop. Destroying one root may also
  // destroy a later one, hence the IsAlive test.
  const std::vector<SceneObject*> roots = roots_;
  for (SceneObject* root : roots) {
    if (root->IsAlive() && !root->KeptAcrossScenes()) DestroyNow(root);
  }
}

SceneObject* World::FindObjectByName(std::string_view name, bool include_inactive) const {
  // Filled in reverse so that the first root is on top of the stack. With roots A (children C, D)
  // and B the visits run A, C, D, B, and the first match in scene order wins.
  std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Skipping the object skips its whole subtree, which is right because nothing below an
    // inactive object is active in the hierarchy.
    if (!include_inactive && !o->ActiveInHierarchy()) continue;
    if (o->Name() == name) return o;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

void World::ReportFailure(const Component* component, std::string_view moment,
                          std::string_view what) {
  std::string line = "failure in ";
  // Without a component the line holds just the moment and the cause, as in "failure in input: bad
  // value".
  if (component != nullptr) {
    line += component->TypeName();
    line += " on \"";
    line += component->IsAlive() || component->owner_ != nullptr ? component->owner_->Name() : "?";
    line += "\" ";
  }
  line += moment;
  line += ": ";
  line += what;
  Log(line);
}

}  // namespace engine
