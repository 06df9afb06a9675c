/*
 * Gives each world its own random source, device, preference store and audio device. The
 * constructor makes a default for each, and the setters ignore null, so the getters have an object
 * to refer to. The free functions look up the current world on every call and forward to its
 * Runtime.
 */
#include "engine/runtime/runtime.h"

#include "engine/audio/audio_device.h"
#include "engine/audio/null_audio_device.h"
#include "engine/platform/device.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/platform/random.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
constexpr uint64_t kDefaultSeed = 1;
}  // namespace

Runtime::Runtime()
    : random_(std::make_unique<RandomSource>(kDefaultSeed)),
      device_(std::make_unique<Device>()),
      preferences_(std::make_unique<MemoryPreferenceStore>()),
      audio_(std::make_unique<NullAudioDevice>()) {
  // A fresh world is online until the host or a test says otherwise.
  device_->SetNetworkOverride(true);
}

// Defined here because the header only forward-declares the service types, and unique_ptr needs
// them complete to delete them.
Runtime::~Runtime() = default;

Runtime& Runtime::Of(World& world) {
  return world.State<Runtime>();
}

void Runtime::SetSeed(uint64_t seed) {
  random_->Seed(seed);
}

// Replacing the store destroys the old one, so references obtained from Preferences() before must
// not be used afterwards.
void Runtime::SetPreferences(std::unique_ptr<PreferenceStore> store) {
  if (store) preferences_ = std::move(store);
}

void Runtime::SetAudio(std::unique_ptr<AudioDevice> audio) {
  if (audio) audio_ = std::move(audio);
}

int RandomInt(int min, int max) {
  return Runtime::Of(World::Current()).Random().RandomInt(min, max);
}

float RandomFloat(float min, float max) {
  return Runtime::Of(World::Current()).Random().RandomFloat(min, max);
}

Device& CurrentDevice() {
  return Runtime::Of(World::Current()).GetDevice();
}

PreferenceStore& Preferences() {
  return Runtime::Of(World::Current()).Preferences();
}

}  // namespace engine
