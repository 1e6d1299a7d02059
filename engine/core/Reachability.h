#pragma once

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Whether the device could reach the internet, judged only from its network interfaces (one
// that is up and running with an address, other than loopback); no request is ever made.
NetworkReachability internetReachability();

} // namespace engine
