#pragma once

// Small device questions asked by the boot sequence.
class Utility {
 public:
  // True when the platform reports the network reachable in any way.
  static bool CheckIsNetWork();
};
