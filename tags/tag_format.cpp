/*
 * Builds and searches the table of tag formats, each with a name, an equipment group, a format
 * code and parallel arrays that describe its fields. BuildTagFormats must run before a search can
 * find anything: it clears the slots, copies the constant layouts in and then alters some slots
 * for the given customer code. Callers find a slot by format code and group or by name, and fetch
 * it by index. A field is known by its position and the field list ends at the first empty name,
 * so the order of the layout entries carries meaning.
 */
#include "tags/tag_format.h"

#include <cstring>
#include <span>

#include "core/records/record_layout.h"
#include "tags/tag_bits.h"

namespace tags {

namespace {

// One field of a format as the tables below list it.
struct FieldLayout {
    const char* name;
    std::int8_t frame;
    // A data bit number. Numbers 60 to 63 are skipped, so a field of 5 bits from 56 covers 56 to
    // 59 and 64.
    std::uint8_t startBit;
    std::uint8_t bitCount;
    std::uint8_t conversion;
    // Limits are kept as text. For a number the minimum is also what raw value 0 stands for; for
    // an initial the length of the maximum is the number of characters.
    const char* minimum;
    const char* maximum;
};

constexpr std::int8_t kFirst = kFirstFrame;
constexpr std::int8_t kBoth = kBothFrames;

// The two "Length" entries must stay adjacent and in this order: the encoder takes neighbours of
// the same name as one split field, high part first.
constexpr FieldLayout kRailcarFields[] = {
    {"Equipment Initial", kFirst, 7, 19, kInitial, "A   ", "ZZZZ"},
    {"Car Number", kFirst, 26, 20, kNumber, "0", "999999"},
    {"Side", kFirst, 46, 1, kSide, "0", "1"},
    // The length in decimetres is split: bits 94-96 are its high 3 bits, bits 47-55 its low 9 bits.
    {"Length", kFirst, 94, 3, kNumberLength, "0", "4095"},
    {"Length", kFirst, 47, 9, kNumberLowPart, "0", "4095"},
    {"Axles", kFirst, 56, 5, kNumber, "1", "32"},
    {"Bearing Code", kFirst, 65, 3, kNumber, "0", "7"},
    {"Platform Code", kFirst, 68, 4, kNumber, "0", "15"},
};

constexpr FieldLayout kLocomotiveFields[] = {
    {"Equipment Initial", kFirst, 7, 19, kInitial, "A   ", "ZZZZ"},
    {"Locomotive Number", kFirst, 26, 20, kNumber, "0", "999999"},
    {"Side", kFirst, 46, 1, kSide, "0", "1"},
    {"Length", kFirst, 47, 9, kNumberLength, "0", "510"},
    {"Axles", kFirst, 56, 5, kNumber, "1", "32"},
    {"Bearing Code", kFirst, 65, 3, kNumber, "0", "7"},
};

// Two runs of 60 bits, ten six-bit characters each, cover the whole tag and leave no bits for a
// group or format code.
constexpr FieldLayout kAsciiFields[] = {
    {"Characters 1 to 10", kFirst, 0, 60, kSixBitText, "", ""},
    {"Characters 11 to 19", kFirst, 64, 60, kSixBitText, "", ""},
};

constexpr FieldLayout kEndOfTrainFields[] = {
    {"Equipment Initial", kFirst, 7, 19, kInitial, "A   ", "ZZZZ"},
    {"EOT Number", kFirst, 26, 20, kNumber, "0", "999999"},
    {"EOT Type Code", kFirst, 46, 2, kNumber, "0", "3"},
    {"Side Indicator Code", kFirst, 48, 1, kSide, "0", "1"},
};

// Entries marked for both frames can be encoded in either one. A frame 2 tag therefore takes just
// the initial, number, side, communication fault and low battery.
constexpr FieldLayout kLocomotiveDynamicFields[] = {
    {"Equipment Initial", kBoth, 7, 19, kInitial, "A   ", "ZZZZ"},
    {"Locomotive Number", kBoth, 26, 20, kNumber, "0", "999999"},
    {"Side", kBoth, 46, 1, kSide, "0", "1"},
    {"Length", kFirst, 47, 9, kNumberLength, "0", "510"},
    {"Axles", kFirst, 56, 5, kNumber, "1", "32"},
    {"Bearing Code", kFirst, 65, 3, kNumber, "0", "7"},
    {"Alarm Codes", kFirst, 68, 4, kNumber, "0", "15"},
    {"Fuel in Gallons", kFirst, 72, 6, kFuel, "", ""},
    {"Kilowatt Hours", kFirst, 78, 14, kNumber, "0", "16383"},
    {"Capabilities", kFirst, 92, 12, kNumber, "0", "4093"},
    {"Communication Fault", kBoth, 105, 1, kNumber, "0", "1"},
    {"ETS Switch Trip", kFirst, 108, 4, kNumber, "0", "15"},
    {"Cooling Water", kFirst, 114, 2, kNumber, "0", "3"},
    {"Low Battery", kBoth, 117, 1, kNumber, "0", "1"},
};

constexpr FieldLayout kContainerFields[] = {
    {"Owner's Code", kFirst, 7, 19, kInitial, "A   ", "ZZZZ"},
    {"Number", kFirst, 26, 20, kNumber, "0", "999999"},
    {"Check Digit", kFirst, 46, 4, kNumber, "0", "9"},
    {"Length", kFirst, 50, 11, kNumber, "0", "2000"},
    {"Height", kFirst, 65, 9, kNumber, "0", "500"},
    {"Width", kFirst, 74, 7, kNumber, "200", "300"},
    {"Container Type", kFirst, 81, 7, kNumber, "1", "128"},
    {"Max Gross Weight", kFirst, 88, 9, kNumber, "45", "455"},
    {"Tare Weight", kFirst, 97, 7, kNumber, "0", "91"},
    {"Spare", kFirst, 104, 2, kNumber, "0", "15"},
};

// Customer code 7: the transponder layout over fields 0-3 of slot 5.
constexpr FieldLayout kTransponderFields[] = {
    {"Transponder Type", kFirst, 0, 2, kNumber, "0", "3"},
    {"Guideway", kFirst, 2, 3, kNumber, "0", "7"},
    {"Tag ID", kFirst, 5, 14, kNumber, "1", "16383"},
    {"CRC", kFirst, 52, 8, kNumber, "0", "256"},
};

// Customer code 8: the "SARA" text layout over fields 0-6 of slot 5.
constexpr FieldLayout kSaraFields[] = {
    {"Asset Type", kFirst, 0, 36, kSixBitText, "", ""},       {"Delimiter", kFirst, 36, 6, kSixBitText, " ", " "},
    {"Owner Code", kFirst, 42, 12, kSixBitText, "1", "9"},    {"Delimiter", kFirst, 54, 6, kSixBitText, " ", " "},
    {"Wagon Number", kFirst, 64, 48, kSixBitText, "", ""},    {"Delimiter", kFirst, 112, 6, kSixBitText, "1", "2"},
    {"Orientation", kFirst, 118, 6, kSixBitText, "1", "128"},
};

constexpr FieldLayout kChassisFields[] = {
    {"Chassis Mark", kFirst, 7, 19, kInitial, "A   ", "ZZZZ"},
    {"Chassis Number", kFirst, 26, 20, kNumber, "0", "999999"},
};

// The number is text here: 36 bits make six characters, on data bits 26 to 59 and 64 to 65.
constexpr FieldLayout kGeneratorSetFields[] = {
    {"Owner's Code", kFirst, 7, 19, kInitial, "A   ", "ZZZZ"},
    {"Genset Number", kFirst, 26, 36, kSixBitText, "A   ", "ZZZZZZ"},
};

// Customer code 11 adds an owner letter behind the railcar and locomotive fields.
constexpr FieldLayout kRailcarOwnerField = {"Owner's ID", kFirst, 72, 5, kInitial, "A", "Z"};
// Starts right behind the 3-bit Bearing Code at 65; the railcar's owner field starts at 72, behind
// the 4-bit Platform Code.
constexpr FieldLayout kLocomotiveOwnerField = {"Owner's ID", kFirst, 68, 5, kInitial, "A", "Z"};

// Slot numbers also set precedence: both searches run from the highest slot down, so the higher of
// two matching slots wins.
constexpr int kRailcarSlot = 0;
constexpr int kLocomotiveSlot = 1;
constexpr int kAsciiSlot = 2;
constexpr int kEndOfTrainSlot = 3;
constexpr int kLocomotiveDynamicSlot = 4;
constexpr int kContainerSlot = 5;
constexpr int kNonRevenueSlot = 6;
constexpr int kChassisSlot = 7;
constexpr int kGeneratorSetSlot = 8;

constexpr int kGroupChassis = 27;
constexpr int kGroupGeneratorSet = 8;

constexpr int kTransponderEdition = 7;
constexpr int kSaraEdition = 8;
constexpr int kRenamedRailcarEdition = 11;
constexpr int kChassisEdition = 18;

// Leaves the slot out of use with empty names and limits. The 255s mark a field without a place,
// since 0 would be a real start bit.
void ClearSlot(TagFormat& slot) {
    std::memset(&slot, 0, sizeof slot);
    for (int i = 0; i < kFormatFields; ++i) {
        slot.frame[i] = kFirstFrame;
        slot.startBit[i] = 255;
        slot.bitCount[i] = 255;
        slot.conversion[i] = kNoConversion;
    }
}

// Replaces one field entry and leaves the slot's head alone, so a field can be added after
// SetFormat.
void SetField(TagFormat& slot, int index, const FieldLayout& field) {
    core::SetText(slot.fieldName[index], field.name);
    slot.frame[index] = field.frame;
    slot.startBit[index] = field.startBit;
    slot.bitCount[index] = field.bitCount;
    slot.conversion[index] = field.conversion;
    core::SetText(slot.minimum[index], field.minimum);
    core::SetText(slot.maximum[index], field.maximum);
}

// Sets the head of a slot and its fields from the first one on; fields behind them keep their values.
void SetFormat(TagFormat& slot, const char* name, int group, int formatCode, std::span<const FieldLayout> fields) {
    slot.inUse = 1;
    core::SetText(slot.name, name);
    slot.equipmentGroup = static_cast<std::int8_t>(group);
    slot.formatCode = static_cast<std::int8_t>(formatCode);
    for (std::size_t i = 0; i < fields.size() && i < kFormatFields; ++i) {
        SetField(slot, static_cast<int>(i), fields[i]);
    }
}

}  // namespace

std::string_view FormatNameOf(const TagFormat& format) { return core::TextOf(format.name); }

// An index outside the array gives an empty name, the same as an unused field.
std::string_view FieldNameOf(const TagFormat& format, int field) {
    if (field < 0 || field >= kFormatFields) return {};
    return core::TextOf(format.fieldName[field]);
}

// Stops at the first empty name, so a field behind a gap is not counted. A "TTC" slot still counts
// ten: four of its own and six left from the container format.
int FieldCountOf(const TagFormat& format) {
    int count = 0;
    while (count < kFormatFields && !FieldNameOf(format, count).empty()) ++count;
    return count;
}

// All slots start out of use, so both searches return -1 until BuildTagFormats has run.
TagFormatTable::TagFormatTable(core::Diagnostics& diagnostics) : diagnostics_(diagnostics) {
    for (TagFormat& slot : slots_) ClearSlot(slot);
}

// Can be called again with another customer code, because clearing first removes what the earlier
// one added. References handed out by GetTagFormatData then show the new contents.
void TagFormatTable::BuildTagFormats(int customerCode) {
    customerCode_ = customerCode;
    for (TagFormat& slot : slots_) ClearSlot(slot);

    SetFormat(slots_[kRailcarSlot], "Railcar", kGroupRailcar, kFormatCodeStandard, kRailcarFields);
    SetFormat(slots_[kLocomotiveSlot], "Locomotive", kGroupLocomotive, kFormatCodeStandard, kLocomotiveFields);
    SetFormat(slots_[kAsciiSlot], "ASCII", 0, 0, kAsciiFields);
    SetFormat(slots_[kEndOfTrainSlot], "EOT Device", kGroupEndOfTrain, kFormatCodeStandard, kEndOfTrainFields);
    SetFormat(slots_[kLocomotiveDynamicSlot], "Locomotive Dynamic", kGroupLocomotive, kFormatCodeDynamicB,
              kLocomotiveDynamicFields);
    SetFormat(slots_[kContainerSlot], "Container", kGroupContainer, kFormatCodeStandard, kContainerFields);
    SetFormat(slots_[kNonRevenueSlot], "Non-Revenue", kGroupNonRevenue, kFormatCodeStandard, kRailcarFields);

    // The common formats must be in place by now, since the site layouts keep container fields
    // that they do not overwrite.
    switch (customerCode) {
        case kTransponderEdition:
            // Fields 4-9 stay those of the container format.
            SetFormat(slots_[kContainerSlot], "TTC", kGroupSite, 0, kTransponderFields);
            break;
        case kSaraEdition:
            // Fields 7-9 stay those of the container format.
            SetFormat(slots_[kContainerSlot], "SARA", kGroupSite, 0, kSaraFields);
            break;
        case kRenamedRailcarEdition:
            // Renames the fields in the slot and not in the shared layout, so "Non-Revenue" keeps
            // the original names.
            core::SetText(slots_[kRailcarSlot].fieldName[0], "Vehicle Class");
            core::SetText(slots_[kRailcarSlot].fieldName[1], "Vehicle Number");
            // Index 8 comes right after the railcar's eight entries, as 6 does after the
            // locomotive's six. A gap would hide the owner field from FieldCountOf.
            SetField(slots_[kRailcarSlot], 8, kRailcarOwnerField);
            SetField(slots_[kLocomotiveSlot], 6, kLocomotiveOwnerField);
            break;
        case kChassisEdition:
            SetFormat(slots_[kChassisSlot], "Chassis", kGroupChassis, kFormatCodeStandard, kChassisFields);
            SetFormat(slots_[kGeneratorSetSlot], "Generator Set", kGroupGeneratorSet, kFormatCodeStandard,
                      kGeneratorSetFields);
            break;
        default:
            break;
    }
}

// A bad index is reported and answered with slot 0, so a caller must test for the -1 of a failed
// search before it calls this.
const TagFormat& TagFormatTable::GetTagFormatData(int index) const {
    // A negative index is as much a fault as one past the table.
    if (index < 0 || index >= kFormatSlots) {
        diagnostics_.DataTrap("Format index error - GetTagFormatData", index, 0);
        return slots_[0];
    }
    return slots_[index];
}

// Returns the slot, or -1 if none matches. A nonzero code needs the group as well, because
// railcars, locomotives and others share the standard code.
int TagFormatTable::FindTagFormat(int formatCode, int equipmentGroup) const {
    for (int i = kFormatSlots - 1; i >= 0; --i) {
        const TagFormat& slot = slots_[i];
        if (slot.inUse != 1 || slot.formatCode != formatCode) continue;
        // For code 0 the group is ignored, except under customer code 7, where only the site
        // format matches. Under customer code 8 the downward search meets "SARA" in slot 5 before
        // "ASCII" in slot 2.
        if (formatCode != 0) {
            if (slot.equipmentGroup == equipmentGroup) return i;
        } else if (customerCode_ != kTransponderEdition || slot.equipmentGroup == kGroupSite) {
            return i;
        }
    }
    return -1;
}

// The match is exact, including case. Slots out of use are skipped, so an empty name does not find
// a cleared slot.
int TagFormatTable::FindFormatByName(const std::string& name) const {
    for (int i = kFormatSlots - 1; i >= 0; --i) {
        if (slots_[i].inUse == 1 && FormatNameOf(slots_[i]) == name) return i;
    }
    return -1;
}

}  // namespace tags
