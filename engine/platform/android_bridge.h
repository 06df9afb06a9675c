#pragma once
// The bridge to the Java side of an Android host, reduced to the calls the game makes.
// Java objects are opaque handles that the bridge hands out and resolves.

#include <cstdint>
#include <string_view>

namespace engine {

// A Java object held by the bridge. Id 0 is the empty handle (Java null or a failed lookup).
struct JavaObject {
  int64_t id = 0;

  explicit operator bool() const { return id != 0; }
  friend bool operator==(const JavaObject&, const JavaObject&) = default;
};

class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;

  // The static object field `field` of the class `class_name` (e.g. a fully qualified
  // activity class); empty when the class or field does not exist or holds null.
  virtual JavaObject GetStaticObjectField(std::string_view class_name, std::string_view field) = 0;

  // target.method(text) for a method taking one string and returning an object; empty when
  // the target is empty or the method returns null.
  virtual JavaObject CallObjectMethod(JavaObject target, std::string_view method,
                                      std::string_view text) = 0;

  // target.method(value) for a method taking one 64-bit integer (long) and returning
  // nothing. A failure of the Java call is the bridge's to report; an empty target is a no-op.
  virtual void CallVoidMethod(JavaObject target, std::string_view method, int64_t value) = 0;
};

}  // namespace engine
