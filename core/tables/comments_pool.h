#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/records/rail_vehicle_record.h"

namespace core {

// The comments pool of the vehicle file: the vehicles' comment texts, each ended by a zero byte, in
// kCommentsPoolSize bytes where a free byte is kFreeCommentByte. A vehicle record holds the offset of its
// text (-1 = none); the pool knows nothing of the vehicles. Offsets given to it must lie within the pool
// (the vehicle table checks them, since they come from the vehicle file). User-interface thread only, as
// the vehicle table.
class CarCommentsPool {
  public:
    // Every byte free, none used.
    CarCommentsPool();

    // The text at the offset, up to its zero byte or the pool's end.
    std::string TextAt(int offset) const;
    // Stores the text (cut at a zero byte) at the first run of free bytes that holds it, its zero byte and
    // one free byte behind them; a kFreeCommentByte in the text is stored as '?' so that it cannot pass for
    // free room. The offset, or -1 when no run is long enough (nothing changed).
    int Store(std::string_view text);
    // Frees the text at the offset up to and with its zero byte.
    void Free(int offset);
    // Puts the bytes of a text freed just before back at its offset, for a replace that found no room for
    // the new text (storing the old one anew could fail: it needs one free byte more). False, and nothing
    // changed, when the text is empty or does not fit there.
    bool PutBack(int offset, std::string_view text);

    // Every byte free and the used length 0.
    void Clear();

    std::span<std::uint8_t, kCommentsPoolSize> Bytes() { return bytes_; }
    std::span<const std::uint8_t, kCommentsPoolSize> Bytes() const { return bytes_; }
    // One more than the highest byte ever used; clamped to 0-kCommentsPoolSize when set.
    int UsedLength() const { return used_; }
    void SetUsedLength(int length);

  private:
    std::array<std::uint8_t, kCommentsPoolSize> bytes_;
    int used_ = 0;
};

}  // namespace core
