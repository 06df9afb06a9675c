/*
 * Walks the linked list of interfaces and stops at the first that is up and not loopback; an empty
 * list gives false.
 */
#ifndef __EMSCRIPTEN__
#include "engine/platform/network_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace engine {

bool AnyInterfaceUpBesidesLoopback(const ifaddrs* first) {
  for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
    const unsigned flags = entry->ifa_flags;
    if ((flags & IFF_UP) != 0 && (flags & IFF_LOOPBACK) == 0) return true;
  }
  return false;
}

bool DesktopNetworkReachable() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  const bool reachable = AnyInterfaceUpBesidesLoopback(list);
  // The list belongs to the caller of getifaddrs and is released only after the walk.
  freeifaddrs(list);
  return reachable;
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
