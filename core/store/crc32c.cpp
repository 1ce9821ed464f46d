/*
 * Computes CRC-32C with the SSE4.2 instruction where an x86-64 processor has it, and with tables
 * built at compile time otherwise. Both loops take eight bytes at a time and finish the rest
 * singly. They work on the raw register; the public functions invert it on entry and exit, which
 * is what lets one result be passed in as the start of the next.
 */
#include "core/store/crc32c.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace core {

namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78u;

// Slicing by eight: table[k][b] is the CRC of byte b followed by k zero bytes.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t crc = b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? kPolynomial : 0u);
        t[0][b] = crc;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        // Moves the previous table's entry on by one more zero byte: shift out the low byte, then
        // fold in that byte's entry from table 0.
        for (std::size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFFu];
    }
    return t;
}

constexpr Tables kTables = MakeTables();

std::uint32_t SoftwareCrc(const unsigned char* p, std::size_t n, std::uint32_t crc) {
    while (n >= 8) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 4);
        // The register overlaps the first four bytes only. The first byte has seven more behind it
        // in the block, hence table 7 for it and table 0 for the last; this relies on
        // little-endian loads.
        low ^= crc;
        crc = kTables[7][low & 0xFFu] ^ kTables[6][(low >> 8) & 0xFFu] ^ kTables[5][(low >> 16) & 0xFFu] ^
              kTables[4][low >> 24] ^ kTables[3][high & 0xFFu] ^ kTables[2][(high >> 8) & 0xFFu] ^
              kTables[1][(high >> 16) & 0xFFu] ^ kTables[0][high >> 24];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFFu];
    return crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) std::uint32_t HardwareCrc(const unsigned char* p, std::size_t n, std::uint32_t crc) {
    std::uint64_t wide = crc;
    while (n >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        wide = _mm_crc32_u64(wide, word);
        p += 8;
        n -= 8;
    }
    // The instruction leaves the upper 32 bits zero, so nothing is lost here.
    auto narrow = static_cast<std::uint32_t>(wide);
    while (n-- > 0) narrow = _mm_crc32_u8(narrow, *p++);
    return narrow;
}

bool HasCrcInstruction() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("sse4.2"));
    return has;
}
#endif

}  // namespace

std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc) {
#if defined(__x86_64__)
    if (HasCrcInstruction()) {
        return ~HardwareCrc(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), ~crc);
    }
#endif
    return Crc32cPortable(bytes, crc);
}

std::uint32_t Crc32cPortable(std::string_view bytes, std::uint32_t crc) {
    return ~SoftwareCrc(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), ~crc);
}

}  // namespace core
