/*
 * Asks the current device afresh on each call and keeps no answer.
 */
#include "game/utility.h"

#include "engine/platform/device.h"
#include "engine/runtime/runtime.h"

bool Utility::CheckIsNetWork() {
  return engine::CurrentDevice().NetworkReachable();
}
