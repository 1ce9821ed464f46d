#include "platform/host_identity.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace platform {

HostIdentity MachineHostIdentity::LookUp() const {
    HostIdentity identity;
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return identity;
    identity.nameFound = true;
    identity.name = name.data();

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(identity.name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return identity;
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        std::array<char, INET_ADDRSTRLEN> text{};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size()) != nullptr) {
            identity.address = text.data();  // the last one wins
            identity.addressFound = true;
        }
    }
    ::freeaddrinfo(list);
    return identity;
}

}  // namespace platform
