#pragma once
// Desktop network reachability: an interface other than loopback is up.
#ifndef __EMSCRIPTEN__

struct ifaddrs;

namespace engine {

// True when some entry of the getifaddrs list is up and is not a loopback interface.
bool AnyInterfaceUpBesidesLoopback(const ifaddrs* first);

// Lists this machine's interfaces; false when they cannot be listed.
bool DesktopNetworkReachable();

}  // namespace engine

#endif  // __EMSCRIPTEN__
