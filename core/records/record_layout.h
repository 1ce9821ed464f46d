#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

// The data files are raw images of the records, little-endian, as the original device wrote them.
static_assert(std::endian::native == std::endian::little, "record images are little-endian");

namespace core {

// A record stored as its exact memory image: plain bytes, no pointers, no hidden members.
template <typename T>
inline constexpr bool kIsFileRecord = std::is_trivially_copyable_v<T>&& std::is_standard_layout_v<T>;

// Copies a zero-terminated text into a fixed field of N bytes, cut to N-1 characters, zero-filled behind.
template <std::size_t N>
void SetText(char (&field)[N], const char* text) {
    const std::size_t n = text ? ::strnlen(text, N - 1) : 0;
    if (n > 0) std::memcpy(field, text, n);
    std::memset(field + n, 0, N - n);
}

// The text of a fixed field; stops at the first zero byte or at the end of the field.
template <std::size_t N>
std::string_view TextOf(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field, n);
}

}  // namespace core
