#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 of a byte string (FIPS 180-4).
Sha256Digest Sha256(std::string_view message);

// HMAC-SHA-256 (RFC 2104) of the message with the key.
Sha256Digest HmacSha256(std::string_view key, std::string_view message);

// Lower-case hexadecimal text of a digest.
std::string DigestHex(const Sha256Digest& digest);

}  // namespace core
