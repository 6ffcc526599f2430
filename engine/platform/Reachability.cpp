/*
 * Works out from the machine's network interfaces whether a network is there, and remembers the
 * answer for a second. Current returns the override if one is set, without reading the interfaces;
 * otherwise it calls Probe when the remembered answer is missing or a second old. Parse and Name
 * turn the states from and into the option words.
 */
#include "engine/platform/Reachability.h"

#include <chrono>
#include <cstdint>
#include <string>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace engine {
namespace {

struct State {
    std::optional<NetworkReachability> overridden;
    std::optional<NetworkReachability> probed;
    std::chrono::steady_clock::time_point probedAt;
};

State& Shared() {
    static State state;
    return state;
}

// substr stops at the end of the text, so a name shorter than the prefix compares unequal instead
// of being read past its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsMobileModem(std::string_view name) {
    return StartsWith(name, "wwan") || StartsWith(name, "rmnet") || StartsWith(name, "ccmni");
}

// An address other machines could route to: not IPv4 link-local (169.254/16, what an interface gives
// itself without a network) and not IPv6 link-local (fe80::/10), which every interface has.
bool IsRoutable(const sockaddr* address) {
    // getifaddrs may list an interface without an address.
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        const std::uint32_t ip = ntohl(in->sin_addr.s_addr);
        return ip != 0 && (ip >> 16) != 0xA9FE;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        const unsigned char* b = in6->sin6_addr.s6_addr;
        // The prefix is ten bits long: the whole first byte and the top two bits of the second. So
        // fe80 to febf match (0xBF & 0xC0 is 0x80), while fec0 does not.
        const bool linkLocal = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;
        return !linkLocal && !IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr);
    }
    return false;
}

} // namespace

NetworkReachability Reachability::Probe() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool viaModem = false;
    bool viaLocal = false;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        // The list has an entry per address, so an interface with both a link-local and a routable
        // address still counts through the latter.
        if (!IsRoutable(i->ifa_addr)) continue;
        if (i->ifa_name && IsMobileModem(i->ifa_name))
            viaModem = true;
        else
            viaLocal = true;
    }
    freeifaddrs(list);
    // The local network wins when both kinds are up.
    if (viaLocal) return NetworkReachability::ViaLocalNetwork;
    if (viaModem) return NetworkReachability::ViaCarrier;
    return NetworkReachability::NotReachable;
}

NetworkReachability Reachability::Current() {
    State& s = Shared();
    if (s.overridden) return *s.overridden;
    const auto now = std::chrono::steady_clock::now();
    // A steady clock keeps changes of the system time from stretching or cutting the second.
    if (!s.probed || now - s.probedAt >= std::chrono::seconds(1)) {
        s.probed = Probe();
        s.probedAt = now;
    }
    return *s.probed;
}

void Reachability::Override(NetworkReachability state) {
    Shared().overridden = state;
}
void Reachability::ClearOverride() {
    Shared().overridden.reset();
}
std::optional<NetworkReachability> Reachability::Overridden() {
    return Shared().overridden;
}

std::optional<NetworkReachability> Reachability::Parse(std::string_view text) {
    if (text == "none") return NetworkReachability::NotReachable;
    if (text == "carrier") return NetworkReachability::ViaCarrier;
    if (text == "local") return NetworkReachability::ViaLocalNetwork;
    return std::nullopt;
}

const char* Reachability::Name(NetworkReachability state) {
    switch (state) {
    case NetworkReachability::NotReachable:
        return "none";
    case NetworkReachability::ViaCarrier:
        return "carrier";
    case NetworkReachability::ViaLocalNetwork:
        return "local";
    }
    // Reached only by a value outside the enumeration.
    return "none";
}

} // namespace engine
