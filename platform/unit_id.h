#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using UnitId = std::array<std::uint8_t, 8>;

// The handheld's unique unit identifier: 8 bytes that stay the same for one device.
class UnitIdSource {
  public:
    virtual ~UnitIdSource() = default;
    // Nothing when the identifier cannot be read.
    virtual std::optional<UnitId> ReadUnitId() const = 0;
};

// The unit id of this machine, derived from its machine id file ("/etc/machine-id" unless told
// otherwise): the 32 hexadecimal digits are read as 16 bytes and the two halves folded into 8 by XOR.
// A missing or malformed file gives nothing.
class MachineUnitId final : public UnitIdSource {
  public:
    explicit MachineUnitId(std::string machineIdPath = "/etc/machine-id");
    std::optional<UnitId> ReadUnitId() const override;

  private:
    std::string path_;
};

// Fixed bytes, or no identifier at all (tests and headless runs).
class FixedUnitId final : public UnitIdSource {
  public:
    FixedUnitId() = default;
    explicit FixedUnitId(UnitId id) : id_(id) {}
    std::optional<UnitId> ReadUnitId() const override { return id_; }

  private:
    std::optional<UnitId> id_;
};

}  // namespace platform
