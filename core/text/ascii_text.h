#pragma once

#include <cstddef>
#include <string_view>

namespace core {

// Letters A-Z as a-z; every other byte as it is (names in the data files are plain ASCII).
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the texts are equal when upper and lower case ASCII letters are taken as the same.
constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace core
