#pragma once
// An AndroidBridge for tests: records every call and hands out fresh handles 1, 2, 3, ...

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/android_bridge.h"

namespace engine {

struct BridgeCall {
  enum class Kind { GetStaticObjectField, CallObjectMethod, CallVoidMethod };

  Kind kind = Kind::GetStaticObjectField;
  JavaObject target;   // empty for GetStaticObjectField
  std::string name;    // the class name, or the method name
  std::string text;    // the field name, or CallObjectMethod's argument
  int64_t number = 0;  // CallVoidMethod's argument
  JavaObject result;   // what the call returned (empty for CallVoidMethod)

  friend bool operator==(const BridgeCall&, const BridgeCall&) = default;
};

// Readable form for test failures, e.g. `#2.vibrate(250)`.
std::ostream& operator<<(std::ostream& out, const BridgeCall& call);

class FakeAndroidBridge final : public AndroidBridge {
 public:
  JavaObject GetStaticObjectField(std::string_view class_name, std::string_view field) override;
  JavaObject CallObjectMethod(JavaObject target, std::string_view method,
                              std::string_view text) override;
  void CallVoidMethod(JavaObject target, std::string_view method, int64_t value) override;

  // While set, static fields read as empty (no running activity).
  void SetStaticFieldsEmpty(bool empty) { static_fields_empty_ = empty; }
  // While set, object methods return empty (e.g. no such system service).
  void SetObjectMethodsReturnEmpty(bool empty) { object_methods_empty_ = empty; }

  const std::vector<BridgeCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  JavaObject NewObject() { return JavaObject{++last_id_}; }

  bool static_fields_empty_ = false;
  bool object_methods_empty_ = false;
  int64_t last_id_ = 0;
  std::vector<BridgeCall> calls_;
};

}  // namespace engine
