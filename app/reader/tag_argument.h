#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/reader/script_tokenizer.h"

namespace app {

// The most bytes one tag can carry: the reader reports a tag's byte count in 8 bits.
inline constexpr std::size_t kMaxReaderTagBytes = 255;
inline constexpr std::size_t kSixBitTagCharacters = 20;

// Reads one TAG of a read command into the bytes the handheld's reader delivers (one six-bit value per
// byte):
// - a six-bit text (in quotes, or a bare word that is not "hex:..."): 1 to 20 characters from " " to "_";
//   a shorter text is filled with blanks to 20, and each character c gives the value c - 32;
// - "hex:" and the bytes as hexadecimal digits, two per byte, 1 to 255 bytes of any value (a damaged tag
//   is the reader's to deliver and the program's to survive).
// InvalidArgument, with the fault to show, for anything else.
platform::Status ParseTagArgument(const ScriptToken& token, std::vector<std::uint8_t>& bytes);

}  // namespace app
