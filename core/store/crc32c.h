#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// CRC-32C (Castagnoli: reflected polynomial 0x82F63B78, initial and final value inverted), the checksum of
// iSCSI and ext4: Crc32c("123456789") is 0xE3069283. `crc` is the result over the bytes before these, so
// Crc32c(b, Crc32c(a)) == Crc32c(a + b). Uses the processor's CRC32 instruction where there is one.
// Pure; any thread.
std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc = 0);
// The same by tables alone, as on a processor without the instruction.
std::uint32_t Crc32cPortable(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace core
