/*
 * Compares what LookUp reports with gethostname on the same machine, and checks that the address
 * parses as dotted IPv4.
 */
#include "platform/host_identity.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

TEST(MachineHostIdentity, GivesThisMachinesNameAndAnIpv4AddressOfIt) {
    const HostIdentity identity = MachineHostIdentity().LookUp();
    char name[256] = {};
    // One byte is held back so that the name stays NUL-terminated whatever gethostname fills in.
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    EXPECT_TRUE(identity.nameFound);
    EXPECT_EQ(identity.name, name);
    ASSERT_TRUE(identity.addressFound) << "every machine here has at least a loopback interface";
    in_addr parsed{};
    EXPECT_EQ(::inet_pton(AF_INET, identity.address.c_str(), &parsed), 1) << identity.address;
    EXPECT_LE(identity.address.size(), 15u) << "fits the identity record";
}

}  // namespace
}  // namespace platform
