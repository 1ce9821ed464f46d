#include "platform/host_identity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>

namespace platform {

HostIdentity MachineHostIdentity::LookUp() const {
    HostIdentity identity;
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return identity;
    identity.nameFound = true;
    identity.name = name.data();

    // The addresses of the interfaces, not a resolver look-up of the name: a look-up may wait on the network
    // for seconds, and on many systems the name resolves to a loopback alias only.
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return identity;
    std::string loopback;
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_UP) == 0) continue;
        std::array<char, INET_ADDRSTRLEN> text{};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size()) == nullptr) continue;
        if ((a->ifa_flags & IFF_LOOPBACK) != 0) {
            loopback = text.data();
        } else {
            identity.address = text.data();  // the last one wins
        }
    }
    ::freeifaddrs(list);
    if (identity.address.empty()) identity.address = loopback;
    identity.addressFound = !identity.address.empty();
    return identity;
}

}  // namespace platform
