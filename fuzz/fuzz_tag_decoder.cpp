// The tag decoder with every edition's format table: the first byte picks the edition, the second the
// encoding of the raw read (six-bit text, hex text, six-bit bytes), the rest is the read's data.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/logs/diagnostics.h"
#include "core/records/decoded_tag_record.h"
#include "core/settings/editions.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/queued_answer_shell.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"

namespace {

struct Decoders {
    // Data traps go to a folder that cannot exist, so nothing is written.
    platform::DataFolder folder{"/dev/null/aei-fuzz"};
    platform::ManualClock clock{platform::LocalTime{2025, 3, 21, 9, 5, 3}};
    platform::QueuedAnswerShell shell;
    core::Diagnostics diagnostics{folder, clock, shell};
    std::vector<std::unique_ptr<tags::TagFormatTable>> formats;
    std::vector<std::unique_ptr<tags::TagDecoder>> decoders;

    Decoders() {
        diagnostics.SetRefusalSink(nullptr);
        for (const core::EditionInfo& edition : core::Editions()) {
            formats.push_back(std::make_unique<tags::TagFormatTable>(diagnostics));
            formats.back()->BuildTagFormats(edition.customerCode);
            decoders.push_back(std::make_unique<tags::TagDecoder>(*formats.back(), diagnostics));
        }
    }
};

constexpr std::array<int, 3> kEncodings = {tags::kEncodingSixBitText, tags::kEncodingHexText,
                                           tags::kEncodingSixBitBytes};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Decoders decoders;
    if (size < 2) return 0;
    const tags::TagDecoder& decoder = *decoders.decoders[data[0] % decoders.decoders.size()];
    const int encoding = kEncodings[data[1] % kEncodings.size()];
    core::DecodedTagRecord tag{};
    const int kind = decoder.DecodeTagData(data + 2, tag, encoding, static_cast<int>(size - 2));
    // The decoder never fails: every read is a format slot or one of the special kinds.
    const bool known = (kind >= 0 && kind < tags::kFormatSlots) || kind == core::kKindTrackTag ||
                       kind == core::kKindSpotTag || kind == core::kKindTransponderTag;
    if (!known) __builtin_trap();
    return 0;
}
