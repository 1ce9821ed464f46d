#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"

namespace tags {

inline constexpr int kFormatSlots = 40;
inline constexpr int kFormatFields = 20;
inline constexpr int kFormatNameSize = 31;   // up to 30 characters and a zero
inline constexpr int kFormatValueSize = 10;  // up to 9 characters and a zero

// Field conversions: how a field's bits become text.
enum Conversion : std::uint8_t {
    kSixBitText = 0,
    kInitial = 1,
    kBase37 = 2,
    kNumber = 3,
    kNumberLength = 7,
    kNumberLowPart = 8,
    kSide = 9,
    kFuel = 10,
    kNoConversion = 255,
};

// Frame of a two-frame tag in which a field is present.
enum FieldFrame : std::int8_t { kFirstFrame = 1, kSecondFrame = 2, kBothFrames = 3 };

// Equipment groups the logic uses.
inline constexpr int kGroupRailcar = 19;
inline constexpr int kGroupLocomotive = 5;
inline constexpr int kGroupEndOfTrain = 6;
inline constexpr int kGroupContainer = 10;
inline constexpr int kGroupNonRevenue = 14;
inline constexpr int kGroupSite = 99;

// One tag format: which bits form which field and how each becomes text. Built in code; never stored.
struct TagFormat {
    std::uint8_t inUse;
    char name[kFormatNameSize];
    std::int8_t equipmentGroup;
    std::int8_t formatCode;
    char fieldName[kFormatFields][kFormatNameSize];  // the first empty name ends the list
    std::int8_t frame[kFormatFields];
    std::uint8_t startBit[kFormatFields];  // data bit numbering 0-59, 64-123; 255 when unset
    std::uint8_t bitCount[kFormatFields];
    std::uint8_t conversion[kFormatFields];
    char minimum[kFormatFields][kFormatValueSize];
    char maximum[kFormatFields][kFormatValueSize];
};

// The format's name and the name of one of its fields (empty for a field index outside 0-19).
std::string_view FormatNameOf(const TagFormat& format);
std::string_view FieldNameOf(const TagFormat& format, int field);
// The number of fields: the first empty name ends the list.
int FieldCountOf(const TagFormat& format);

// The 40 format slots, built once at start for the edition's customer code.
class TagFormatTable {
  public:
    explicit TagFormatTable(core::Diagnostics& diagnostics);

    // Clears every slot, fills the generic formats (slots 0-6) and then the customer code's own changes:
    // 7 "TTC" and 8 "SARA" in slot 5, 11 renamed railcar fields and an owner field, 18 slots 7 and 8.
    void BuildTagFormats(int customerCode);
    int CustomerCode() const { return customerCode_; }

    // The slot (the table is built once: the reference stays valid); an index outside 0-39 raises "Format
    // index error - GetTagFormatData" and gives slot 0.
    const TagFormat& GetTagFormatData(int index) const;
    // Slot index of the format with that code and group (searched from slot 39 down), or -1. For format
    // code 0 the group is not compared, except that customer code 7 accepts only group 99.
    int FindTagFormat(int formatCode, int equipmentGroup) const;
    // The slot of the in-use format with exactly that name (tools), searched from slot 39 down, or -1.
    int FindFormatByName(const std::string& name) const;

  private:
    core::Diagnostics& diagnostics_;
    int customerCode_ = 1;
    TagFormat slots_[kFormatSlots];
};

}  // namespace tags
