#pragma once

namespace tags {

// A tag carries 120 data bits, numbered 0-59 and 64-123 (positions 60-63 carry no data). The decoder and
// the encoder keep them in a 120-entry array: data bits 0-59 at positions 0-59, data bits 64-123 at
// positions 60-119. A field occupies consecutive positions from its first one, so a field may run across
// the gap in the numbering.
inline constexpr int kTagBitCount = 120;
// The 120 bits as six-bit values (one character of the six-bit text each).
inline constexpr int kTagValueCount = 20;

// The array position of a data bit number as the format table gives it: bits of 60 and more sit 4 lower.
constexpr int ArrayPosition(int startBit) { return startBit >= 60 ? startBit - 4 : startBit; }

// Array positions of the values the decoder reads before it knows the format.
inline constexpr int kEquipmentGroupPosition = 0;  // 5 bits, data bits 0-4
inline constexpr int kEquipmentGroupBits = 5;
inline constexpr int kFormatCodePosition = 114;  // 6 bits, data bits 118-123
inline constexpr int kFormatCodeBits = 6;
inline constexpr int kFramePosition = 100;  // data bit 104: 1 on the second frame of a two-frame tag

// Format codes of the AAR formats (written as the characters '3', ')', '$' and '%' of the same codes).
inline constexpr int kFormatCodeStandard = 51;
inline constexpr int kFormatCodeAlternate = 41;
inline constexpr int kFormatCodeDynamicA = 36;
inline constexpr int kFormatCodeDynamicB = 37;

constexpr bool IsTwoFrameFormatCode(int formatCode) {
    return formatCode == kFormatCodeDynamicA || formatCode == kFormatCodeDynamicB;
}

}  // namespace tags
