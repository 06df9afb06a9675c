#include "effects/effect_pool.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

using engine::Ref;
using engine::SceneObject;

namespace {

// The world's pool, found without a search.
struct EffectPoolOfWorld {
  Ref<EffectPool> pool;
};

// The component types whose whole state restarts when they are switched on again (a tween
// plays from its start values; a renderer keeps its authored mesh and material).
bool Restarts(std::string_view type) {
  return type == "MeshRenderer" || type == "Tween";
}

bool AllRestart(const SceneObject& object) {
  for (const engine::Component* c : object.Components()) {
    if (!Restarts(c->TypeName())) return false;
  }
  for (size_t i = 0; i < object.ChildCount(); ++i) {
    if (!AllRestart(*object.Child(i))) return false;
  }
  return true;
}

}  // namespace

EffectPool* EffectPool::Find() {
  EffectPoolOfWorld* state = engine::World::Current().FindState<EffectPoolOfWorld>();
  return state != nullptr ? state->pool.Get() : nullptr;
}

EffectPool& EffectPool::Get() {
  engine::World& world = engine::World::Current();
  EffectPoolOfWorld& state = world.State<EffectPoolOfWorld>();
  if (EffectPool* pool = state.pool.Get()) return *pool;
  SceneObject* holder = world.CreateObject("EffectPool");
  holder->KeepAcrossScenes();
  EffectPool* pool = holder->AddComponent<EffectPool>();
  state.pool = Ref<EffectPool>(pool);
  return *pool;
}

int EffectPool::Slot(Effect::Types t) {
  const int slot = static_cast<int>(t) - 1;
  return slot >= 0 && slot < kTypeCount ? slot : -1;
}

int EffectPool::Build(Effect::Types t) {
  const int slot = Slot(t);
  if (slot < 0 || kinds_[static_cast<size_t>(slot)] == Kind::NotPooled) return -1;
  engine::World& world = GetWorld();
  std::shared_ptr<engine::Template> source =
      engine::Resources::Of(world).Load<engine::Template>(Effect::ResourcePath(t));
  engine::InstantiateResult built =
      source ? engine::BuildInactive(world, *source, nullptr, false) : engine::InstantiateResult{};
  if (built.root == nullptr || !AllRestart(*built.root)) {
    // Effect::Play logs what is missing or broken, at each play, as before.
    if (built.root != nullptr) world.DestroyNow(built.root);
    kinds_[static_cast<size_t>(slot)] = Kind::NotPooled;
    return -1;
  }
  kinds_[static_cast<size_t>(slot)] = Kind::Pooled;
  // Switched on and off once: the components are created (MeshRenderer and Tween do
  // nothing then but what switching on does again), and what a play keeps for its routines
  // has its room before any frame needs it.
  built.root->SetActive(true);
  built.root->SetActive(false);
  const auto index = static_cast<uint32_t>(copies_.size());
  Copy& copy = copies_.emplace_back();
  copy.type = t;
  copy.root = Ref<SceneObject>(built.root);
  copy.authored_active = built.authored_active;
  // Every object's local placement as built: a play undoes what the last one moved.
  std::vector<SceneObject*> stack{built.root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    copy.placements.push_back(Placement{Ref<SceneObject>(o), o->LocalPosition(),
                                        o->LocalEulerAngles(), o->LocalScale(), o->ActiveSelf()});
    for (size_t i = o->ChildCount(); i > 0; --i) stack.push_back(o->Child(i - 1));
  }
  // Idle until a play restarts it; the callback fits std::function's own buffer.
  copy.timer = MonoTimer::StartReusable(
      1.0f, nullptr, [this, index] { Park(index); }, Ref<SceneObject>(&Owner()));
  if (MonoTimer* timer = copy.timer.Get()) timer->Cancel();
  return static_cast<int>(index);
}

void EffectPool::Warm(Effect::Types t, int count) {
  const int slot = Slot(t);
  if (slot < 0) return;
  std::vector<uint32_t>& list = idle_[static_cast<size_t>(slot)];
  // Copies destroyed with a parent leave the list; copies in play count as built.
  std::erase_if(list, [this](uint32_t i) { return !copies_[i].root; });
  int built = BuiltCount(t);
  // Room for every copy to come back idle without growing the list in a frame.
  list.reserve(static_cast<size_t>(std::max(count, built)));
  const size_t first_new = list.size();
  for (; built < count; ++built) {
    const int index = Build(t);
    if (index < 0) break;
    list.push_back(static_cast<uint32_t>(index));
  }
  // Built at the scene root and only then put under the pool's object: the scene's list of
  // roots has had room for every copy of this batch at once, as when as many play at once.
  for (size_t i = first_new; i < list.size(); ++i) {
    if (SceneObject* root = copies_[list[i]].root.Get()) root->SetParent(&Owner(), false);
  }
}

int EffectPool::TakeIdle(Effect::Types t) {
  std::vector<uint32_t>& list = idle_[static_cast<size_t>(Slot(t))];
  while (!list.empty()) {
    const uint32_t index = list.back();
    list.pop_back();
    Copy& copy = copies_[index];
    if (copy.root && copy.timer) return static_cast<int>(index);
  }
  return -1;
}

void EffectPool::Restore(Copy& copy) {
  for (size_t i = 0; i < copy.placements.size(); ++i) {
    const Placement& p = copy.placements[i];
    SceneObject* o = p.object.Get();
    if (o == nullptr) continue;
    o->SetLocalPosition(p.position);
    o->SetLocalEulerAngles(p.euler);
    o->SetLocalScale(p.scale);
    if (i > 0) o->SetActive(p.active);
  }
}

SceneObject* EffectPool::Play(Effect::Types t, engine::Vec3 pos, float time, SceneObject* parent) {
  const int slot = Slot(t);
  if (slot < 0 || kinds_[static_cast<size_t>(slot)] == Kind::NotPooled) return nullptr;
  int index = TakeIdle(t);
  if (index < 0) index = Build(t);  // more at once than warmed for: one more copy
  if (index < 0) return nullptr;
  // By index from here on: a callback of the activation may play an effect and grow the pool.
  const auto at = static_cast<size_t>(index);
  SceneObject* root = copies_[at].root.Get();
  const bool authored_active = copies_[at].authored_active;
  copies_[at].idle = false;
  // Where a new object would stand: last among its parent's children.
  root->SetParent(parent != nullptr && parent->IsAlive() ? parent : nullptr, false);
  Restore(copies_[at]);
  // As Effect::Play with a fresh copy: the authored activation (creating or switching on
  // the components), the position, then active in any case, then the timer.
  root->SetActive(authored_active);
  root->SetPosition(pos);
  root->SetActive(true);
  if (time > 0.0f) {
    if (MonoTimer* timer = copies_[at].timer.Get()) timer->Restart(time);
  }
  return root;
}

void EffectPool::Park(uint32_t index) {
  Copy& copy = copies_[index];
  SceneObject* root = copy.root.Get();
  if (root == nullptr || copy.idle) return;  // destroyed meanwhile: gone for good
  copy.idle = true;
  root->SetActive(false);
  root->SetParent(&Owner(), false);
  idle_[static_cast<size_t>(Slot(copy.type))].push_back(index);
}

int EffectPool::IdleCount(Effect::Types t) const {
  const int slot = Slot(t);
  if (slot < 0) return 0;
  int n = 0;
  for (uint32_t i : idle_[static_cast<size_t>(slot)]) {
    if (copies_[i].root) ++n;
  }
  return n;
}

int EffectPool::BuiltCount(Effect::Types t) const {
  int n = 0;
  for (const Copy& copy : copies_) {
    if (copy.type == t && copy.root) ++n;
  }
  return n;
}
