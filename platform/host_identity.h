#pragma once

#include <string>

namespace platform {

// The device's own name on the network and its IPv4 address.
struct HostIdentity {
    bool nameFound = false;
    bool addressFound = false;
    std::string name;
    std::string address;  // dotted decimal
};

class HostIdentitySource {
  public:
    virtual ~HostIdentitySource() = default;
    // Called once at start, on the main thread; never waits on the network.
    virtual HostIdentity LookUp() const = 0;
};

// This machine: its host name, and the last IPv4 address of its interfaces that are up (a loopback address
// only when there is no other).
class MachineHostIdentity final : public HostIdentitySource {
  public:
    HostIdentity LookUp() const override;
};

// A given identity (tests, and runs that must not depend on the machine).
class FixedHostIdentity final : public HostIdentitySource {
  public:
    explicit FixedHostIdentity(HostIdentity identity) : identity_(std::move(identity)) {}
    HostIdentity LookUp() const override { return identity_; }

  private:
    HostIdentity identity_;
};

}  // namespace platform
