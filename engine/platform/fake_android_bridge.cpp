/*
 * Stands in for the Java side by appending each bridge call to calls_ and answering with a handle
 * from NewObject(), or an empty one when the matching flag is set. A returned handle can be the
 * target of a later call, so the ids in the printed records show how calls chain.
 */
#include "engine/platform/fake_android_bridge.h"

namespace engine {

std::ostream& operator<<(std::ostream& out, const BridgeCall& call) {
  switch (call.kind) {
    case BridgeCall::Kind::GetStaticObjectField:
      out << call.name << "." << call.text;
      break;
    case BridgeCall::Kind::CallObjectMethod:
      out << "#" << call.target.id << "." << call.name << "(\"" << call.text << "\")";
      break;
    case BridgeCall::Kind::CallVoidMethod:
      out << "#" << call.target.id << "." << call.name << "(" << call.number << ")";
      // No result to print, so this skips the arrow below: target id 3, name "cancel" and number
      // 50 give #3.cancel(50).
      return out;
  }
  return out << " -> #" << call.result.id;
}

JavaObject FakeAndroidBridge::GetStaticObjectField(std::string_view class_name,
                                                   std::string_view field) {
  const JavaObject result = static_fields_empty_ ? JavaObject{} : NewObject();
  calls_.push_back({.kind = BridgeCall::Kind::GetStaticObjectField,
                    .name = std::string(class_name),
                    .text = std::string(field),
                    .result = result});
  return result;
}

JavaObject FakeAndroidBridge::CallObjectMethod(JavaObject target, std::string_view method,
                                               std::string_view text) {
  // An empty target gives an empty result whatever the flag says, and the call is still recorded.
  const JavaObject result = !target || object_methods_empty_ ? JavaObject{} : NewObject();
  calls_.push_back({.kind = BridgeCall::Kind::CallObjectMethod,
                    .target = target,
                    .name = std::string(method),
                    .text = std::string(text),
                    .result = result});
  return result;
}

// A call on an empty target is recorded too, with target id 0.
void FakeAndroidBridge::CallVoidMethod(JavaObject target, std::string_view method, int64_t value) {
  calls_.push_back({.kind = BridgeCall::Kind::CallVoidMethod,
                    .target = target,
                    .name = std::string(method),
                    .number = value});
}

}  // namespace engine
