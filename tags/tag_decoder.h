#pragma once

#include <cstdint>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/decoded_tag_record.h"
#include "tags/tag_format.h"

namespace tags {

// Raw read encodings.
inline constexpr int kEncodingSixBitText = 0;
inline constexpr int kEncodingHexText = 3;
inline constexpr int kEncodingSixBitBytes = 4;

// The most data bytes a raw read holds; the decoder never looks further, whatever length it is given.
inline constexpr int kMaxTagDataLength = 152;

// Turns the data of one raw read into a decoded tag record. Allocates nothing.
class TagDecoder {
  public:
    // Both references must outlive the decoder.
    TagDecoder(const TagFormatTable& formats, core::Diagnostics& diagnostics);

    // Fills offsets 0-235 of the record (not its raw data or vehicle-reader values) and returns the kind:
    // a format slot 0-39, or 200 track tag, 202 spot tag, 203 transponder tag. Never fails: data that
    // matches no format becomes an "ASCII" tag.
    //
    // Reads at most `length` bytes of `data` (clamped to 0-152; a null pointer counts as no data) and
    // writes nothing outside the record, whatever the bytes. A read whose text begins with "TRK" or "SPOT"
    // is filled as an "ASCII" tag of those characters (six-bit text), so the track and spot handlers
    // never see the texts of an earlier tag.
    int DecodeTagData(const std::uint8_t* data, core::DecodedTagRecord& tag, int encoding, int length) const;

    // The vehicle-mounted reader's form of a tag: up to 20 characters of six-bit text, always unpacked (no
    // length rules), looked up without the edition's special recognitions (no "SARA" tags, no track, spot
    // or transponder kinds: such tags come back as "ASCII" tags). ReportText::AsText decodes the characters
    // as an "ASCII" tag whatever format they would have. Fills offsets 0-235 and returns the format slot.
    enum class ReportText { ByFormat, AsText };
    int DecodeReportText(std::string_view text, ReportText reading, core::DecodedTagRecord& tag) const;

  private:
    const TagFormatTable& formats_;
    core::Diagnostics& diagnostics_;
};

// The format slot whose layout a decoded record's field texts follow: the kind itself for a format slot,
// 2 ("ASCII") for track and spot tags, 5 for transponder tags; -1 for any other kind.
int DecodedFormatSlot(int kind);

}  // namespace tags
