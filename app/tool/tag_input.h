#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "tags/tag_decoder.h"

namespace tool {

// The data of one raw read as the decoder takes it.
struct TagInput {
    std::array<std::uint8_t, tags::kMaxTagDataLength> data{};
    int length = 0;
};

// Reads a tag given on the command line or on a batch line:
// - encoding 0: six-bit text of 1 to 20 characters from " " to "_" (letters in upper case); a shorter text
//   is padded with blanks to 20, since trailing blanks rarely survive a shell;
// - encoding 3: hexadecimal text of exactly 32 characters: a leading character, 15 digits, a separator,
//   15 digits (digits in either case);
// - encoding 4: the data bytes as hex digits, two per byte, 1 to 152 bytes; the read's length is the
//   number of bytes.
// InvalidArgument, with the text to show, for anything else.
platform::Status ParseTagInput(std::string_view text, int encoding, TagInput& input);

}  // namespace tool
