#pragma once
#include <cstdint>
#include <memory>

namespace engine {

class World;
class RandomSource;
class Device;
class PreferenceStore;
class AudioDevice;

// The platform services of the running world: one seedable random source, the device
// facts, the preference store and the audio device. The host fills them in; a fresh world
// has a fixed seed, an "other" platform that is online, an in-memory store and a null
// audio device.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  static Runtime& Of(World& world);

  RandomSource& Random() { return *random_; }
  Device& GetDevice() { return *device_; }
  PreferenceStore& Preferences() { return *preferences_; }
  AudioDevice& Audio() { return *audio_; }

  void SetSeed(uint64_t seed);
  void SetPreferences(std::unique_ptr<PreferenceStore> store);
  void SetAudio(std::unique_ptr<AudioDevice> audio);

 private:
  std::unique_ptr<RandomSource> random_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<PreferenceStore> preferences_;
  std::unique_ptr<AudioDevice> audio_;
};

// Shortcuts on the current world's runtime.
// Uniform integer, min <= r < max.
int RandomInt(int min, int max);
// Uniform float, min <= r <= max.
float RandomFloat(float min, float max);
Device& CurrentDevice();
PreferenceStore& Preferences();

}  // namespace engine
