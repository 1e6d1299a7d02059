/*
 * Judges connectivity by walking the system's interface list and keeping the best kind found,
 * where a local network beats mobile data. The browser build skips this and gives a fixed answer.
 */
#include "engine/core/Reachability.h"

#include <string_view>

#if defined(__EMSCRIPTEN__)
namespace engine {
// The browser is online by the time it runs the game.
NetworkReachability internetReachability() { return NetworkReachability::ReachableViaLocalAreaNetwork; }
} // namespace engine
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace engine {

namespace {

// Mobile data modems show up under these interface names.
bool isCarrierInterface(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ppp", "ccmni"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

} // namespace

NetworkReachability internetReachability() {
    ifaddrs* list = nullptr;
    // A failed query reads as offline, and there is no list to free.
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    NetworkReachability best = NetworkReachability::NotReachable;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address can appear with a null ifa_addr.
        if (!entry->ifa_addr || !entry->ifa_name) continue;
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        if ((family != AF_INET && family != AF_INET6) || !(flags & IFF_UP) || !(flags & IFF_RUNNING) ||
            (flags & IFF_LOOPBACK))
            continue;
        // Any other usable interface settles the answer, while a carrier one is only noted and the
        // search goes on. Leaving by break still reaches freeifaddrs.
        if (!isCarrierInterface(entry->ifa_name)) {
            best = NetworkReachability::ReachableViaLocalAreaNetwork;
            break;
        }
        best = NetworkReachability::ReachableViaCarrierDataNetwork;
    }
    freeifaddrs(list);
    return best;
}

} // namespace engine
#endif
