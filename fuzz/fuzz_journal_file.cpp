// "journal.ads" as a start reads it. The input is scanned as it is and again with every group's check sum
// made right, so that a mutated entry reaches the entry parser rather than stopping at the check sum; each
// file the sound groups name is replayed over no file and over an empty one. Then the mended journal lies in
// the data folder and every data file is loaded through it, as the program does at start, and every walk over
// the tracks and vehicles runs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "core/store/crc32c.h"
#include "core/store/journal_format.h"
#include "core/store/journal_reader.h"
#include "fuzz/fuzz_store.h"

namespace {

// The bytes with the check sum behind each group that fits in them set to the group's own.
std::string WithCheckSumsMended(std::string bytes) {
    std::size_t at = sizeof(core::JournalFileHeader);
    while (at < bytes.size() && bytes.size() - at >= sizeof(core::JournalGroupHeader)) {
        core::JournalGroupHeader header;
        std::memcpy(&header, bytes.data() + at, sizeof header);
        const std::size_t left = bytes.size() - at - sizeof header;
        if (left < std::uint64_t{header.payloadSize} + core::kJournalCrcSize) break;
        const std::size_t crcAt = at + sizeof header + header.payloadSize;
        const std::uint32_t crc = core::Crc32c(std::string_view(bytes).substr(at, crcAt - at));
        std::memcpy(bytes.data() + crcAt, &crc, sizeof crc);
        at = crcAt + core::kJournalCrcSize;
    }
    return bytes;
}

void ScanAndReplay(const std::string& bytes) {
    const core::JournalContent content = core::JournalContent::Scan(bytes);
    if (content.GoodLength() > content.FileLength()) __builtin_trap();
    for (const std::string& file : content.MentionedFiles()) {
        (void)content.Replay(file, std::nullopt);
        (void)content.Replay(file, std::string_view());
        core::JournalGroupWriter carried;
        content.CarryEntriesOf(file, carried);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::FuzzStore store(fuzzing::FuzzStore::Options(false));
    const std::string input(reinterpret_cast<const char*>(data), size);
    ScanAndReplay(input);
    const std::string mended = WithCheckSumsMended(input);
    ScanAndReplay(mended);

    store.ResetTrackStatuses();
    store.Put(core::kJournalFileName, reinterpret_cast<const std::uint8_t*>(mended.data()), mended.size());
    store.Files().LoadOptionFile();
    store.Files().LoadRailCarFile();
    store.Files().LoadSerialFile();
    store.Files().LoadQueueFile();
    fuzzing::WalkInventory(store.Get());
    return 0;
}
