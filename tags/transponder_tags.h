#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/decoded_tag_record.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "tags/raw_read_queue.h"

namespace core {
class RailVehicles;
}  // namespace core

namespace tags {

// The transponder CRC: CRC-8 with the polynomial x^8 + x^7 + x^2 + 1 (0x85), most significant bit first,
// initial value 0, no final XOR, over the 52 message bits (data bits 0-51); bits 52-59 carry it.

// Entry i is the CRC of the single byte i (0, 133, 143, 10, 155, 30, 20, 145, ...).
const std::array<std::uint8_t, 256>& TransponderCrcTable();

// The CRC (0-255) of the 52 bits that the first 13 characters of the text give as hexadecimal digits
// ("0"-"9", "A"-"F", 4 bits each, most significant first; any other character, or a missing one, counts 0).
int TransponderCrc(std::string_view text);

// 10 six-bit characters made of the first 60 bits of the text read as hexadecimal digits as above: value 0
// gives a blank, any other value v the character v + 32.
std::string TransponderAscii(std::string_view text);

// The 15 hexadecimal digits of data bits 0-59 of a raw read, whatever its encoding: one six-bit value per
// byte (4), six-bit text (0) or hexadecimal text with its leading character (3). Bytes the read does not
// have count 0.
std::string TransponderHexText(const RawTagRead& read);

// Transponder (TTC) reads under customer code 7: the CRC is checked, the read logged and shown. Nothing is
// stored and no track inventory is touched. User-interface thread only; the references must outlive it.
class TransponderTags {
  public:
    TransponderTags(core::Diagnostics& diagnostics, core::RailVehicles& vehicles, platform::Shell& shell,
                    platform::Sound& sound);

    // The read's tag with field texts 2 to 5 rewritten (raw "Tag ID", tag CRC and computed CRC as two
    // upper-case hexadecimal digits, "Ok" or "Not Ok"); writes the "TTC" line and shows that tag as the
    // displayed vehicle's tag data. Returns the rewritten tag.
    core::DecodedTagRecord NewTTCTagRead(const core::DecodedTagRecord& tag, const RawTagRead& read);

  private:
    core::Diagnostics& diagnostics_;
    core::RailVehicles& vehicles_;
    platform::Shell& shell_;
    platform::Sound& sound_;
};

}  // namespace tags
