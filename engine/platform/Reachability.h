#pragma once
#include <optional>
#include <string_view>

namespace engine {

// Whether the device could reach the internet, and how.
enum class NetworkReachability {
    NotReachable,
    ViaCarrier,      // only through a mobile data network
    ViaLocalNetwork, // through a local area network (cable or wireless)
};

// The internet reachability state, read from the machine's network interfaces: an interface that is
// up and running, is not the loopback and has a routable address counts as reachable — through the
// carrier when every such interface is a mobile modem (wwan*, rmnet*, ccmni*), through the local
// network otherwise. It says nothing about whether a server answers, like the phone's own state.
// Tests and the program's options can fix the state instead.
class Reachability {
public:
    // The overridden state if there is one, else the interfaces' state. The interfaces are read at
    // most once a second, so asking every frame costs nothing.
    static NetworkReachability Current();
    static void Override(NetworkReachability state);
    static void ClearOverride();
    static std::optional<NetworkReachability> Overridden();

    // Reads the interfaces now.
    static NetworkReachability Probe();

    // The option words: "none", "carrier", "local".
    static std::optional<NetworkReachability> Parse(std::string_view text);
    static const char* Name(NetworkReachability state);
};

} // namespace engine
