#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/store/journal_format.h"

namespace core {

// Builds the bytes of one commit group of the journal (see journal_format.h): entries are added in the order
// they are to be applied, then Finish gives the whole group with its header and CRC. Not thread-safe.
class JournalGroupWriter {
  public:
    // "The changes to `file` that follow apply to the file with this identity." file: a plain data file name
    // of up to 23 characters.
    void AddIdentity(std::string_view file, const FileIdentity& identity);
    // "The file is about to be written in place into the file with this identity" (see journal_format.h).
    void AddCheckpointMark(std::string_view file, const FileIdentity& target);
    // The change that turns the file into `image`: its new size and the given ranges of `image`.
    void AddChange(std::string_view file, std::string_view image, std::span<const ByteRange> ranges);
    // The same for a change known by its ranges only: `bytes` holds the ranges' new bytes one after the other.
    void AddChange(std::string_view file, std::uint32_t size, std::span<const ByteRange> ranges,
                   std::string_view bytes);
    // An entry exactly as another journal holds it (one that is carried into a fresh journal).
    void AddRawEntry(std::string_view entry);

    bool Empty() const { return entryCount_ == 0; }

    // The group under that sequence number.
    std::string Finish(std::uint64_t sequence) const;

  private:
    void AddHeader(const JournalEntryHeader& header);
    // bytesOf(range, at): the range's new bytes, `at` being the length of the ranges before it.
    template <typename BytesOfRange>
    void AddChangeEntry(std::string_view file, std::uint32_t size, std::span<const ByteRange> ranges,
                        BytesOfRange&& bytesOf);

    std::string payload_;
    std::uint32_t entryCount_ = 0;
};

// The bytes a journal file begins with.
std::string JournalFileHeaderBytes();

}  // namespace core
