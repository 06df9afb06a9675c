#pragma once
#include <atomic>
#include <memory>
#include <mutex>

// The one instance of a plain class T with a default construction, created on first
// request: test, take the per-type lock, test again (the only lock in the program; no
// game type uses it). The instance lives until the process ends.
template <class T>
class Singleton {
 public:
  static T& Instance() {
    if (T* existing = instance().load(std::memory_order_acquire)) return *existing;
    std::lock_guard<std::mutex> guard(lockObj());
    T* value = instance().load(std::memory_order_relaxed);
    if (value == nullptr) {
      value = new T();  // released with the process, like every process-wide instance
      instance().store(value, std::memory_order_release);
    }
    return *value;
  }

 private:
  static std::mutex& lockObj() {
    static std::mutex m;
    return m;
  }
  static std::atomic<T*>& instance() {
    static std::atomic<T*> value{nullptr};
    return value;
  }
};
