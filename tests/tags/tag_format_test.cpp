/*
 * Checks the table of tag formats that is built for a customer code: which slots are filled, how
 * their fields are laid out, and how formats are found by code and group or by name. The tests
 * treat code 1 as the generic edition and compare the slots of other codes with it, field by
 * field. A fixture holds one table that each build overwrites, so a test copies the slots it needs
 * before it builds the next edition.
 */
#include "tags/tag_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tags/tag_test_support.h"

namespace {

using tags::FieldCountOf;
using tags::FieldNameOf;
using tags::FormatNameOf;
using tags::TagFormat;
using tags::TagFormatTable;

class TagFormatTest : public ::testing::Test {
  protected:
    // Returns the fixture's own table, not a copy, so the result shows whichever edition was built
    // last.
    TagFormatTable& Build(int customerCode) {
        table_.BuildTagFormats(customerCode);
        return table_;
    }
    // Returns a copy, which is what lets a test hold a format from one edition while it builds
    // another.
    TagFormat Slot(int index) const { return table_.GetTagFormatData(index); }

    // Must be declared before the table, which takes these diagnostics in its constructor.
    tagtest::TestDiagnostics env_;
    TagFormatTable table_{env_.diagnostics};
};

// Limits are compared as text, so equal content matches even when the pointers differ. Two cleared
// rows also compare equal, which lets callers loop over the full row count.
bool SameField(const TagFormat& a, int fa, const TagFormat& b, int fb) {
    return FieldNameOf(a, fa) == FieldNameOf(b, fb) && a.frame[fa] == b.frame[fb] && a.startBit[fa] == b.startBit[fb] &&
           a.bitCount[fa] == b.bitCount[fb] && a.conversion[fa] == b.conversion[fb] &&
           std::strcmp(a.minimum[fa], b.minimum[fb]) == 0 && std::strcmp(a.maximum[fa], b.maximum[fb]) == 0;
}

struct SlotHead {
    int customerCode;
    int slot;
    const char* name;
    int group;
    int formatCode;
    int fieldCount;
};

TEST_F(TagFormatTest, EachEditionFillsItsSlots) {
    // The field count is a count of rows, so the split Length counts twice: Railcar has seven
    // field names but 8 rows. Code 11 adds one row to Railcar and to Locomotive, giving 9 and 7.
    const SlotHead cases[] = {
        {1, 0, "Railcar", 19, 51, 8},
        {1, 1, "Locomotive", 5, 51, 6},
        {1, 2, "ASCII", 0, 0, 2},
        {1, 3, "EOT Device", 6, 51, 4},
        {1, 4, "Locomotive Dynamic", 5, 37, 14},
        {1, 5, "Container", 10, 51, 10},
        {1, 6, "Non-Revenue", 14, 51, 8},
        {7, 5, "TTC", 99, 0, 10},
        {8, 5, "SARA", 99, 0, 10},
        {11, 0, "Railcar", 19, 51, 9},
        {11, 1, "Locomotive", 5, 51, 7},
        {18, 7, "Chassis", 27, 51, 2},
        {18, 8, "Generator Set", 8, 51, 2},
    };
    for (const SlotHead& c : cases) {
        SCOPED_TRACE(std::string("code ") + std::to_string(c.customerCode) + " slot " + std::to_string(c.slot));
        Build(c.customerCode);
        const TagFormat format = Slot(c.slot);
        EXPECT_EQ(format.inUse, 1);
        EXPECT_EQ(FormatNameOf(format), c.name);
        EXPECT_EQ(format.equipmentGroup, c.group);
        EXPECT_EQ(format.formatCode, c.formatCode);
        EXPECT_EQ(FieldCountOf(format), c.fieldCount);
    }
}

TEST_F(TagFormatTest, UnusedSlotsAreClearedAndARebuildForgetsTheEarlierEdition) {
    Build(18);
    // Slot 7 must really be filled by code 18 first; otherwise finding it empty after the rebuild
    // would prove nothing.
    ASSERT_EQ(Slot(7).inUse, 1);
    Build(1);
    // Code 1 fills slots 0 to 6, so the unused ones start at 7.
    for (int i = 7; i < tags::kFormatSlots; ++i) {
        SCOPED_TRACE(i);
        const TagFormat format = Slot(i);
        EXPECT_EQ(format.inUse, 0);
        EXPECT_EQ(FieldCountOf(format), 0);
        for (int f = 0; f < tags::kFormatFields; ++f) {
            EXPECT_EQ(format.frame[f], tags::kFirstFrame);
            EXPECT_EQ(format.startBit[f], 255);
            EXPECT_EQ(format.bitCount[f], 255);
            EXPECT_EQ(format.conversion[f], tags::kNoConversion);
            EXPECT_STREQ(format.minimum[f], "");
            EXPECT_STREQ(format.maximum[f], "");
        }
    }
    // Unfilled field rows of a used slot are cleared the same way.
    const TagFormat railcar = Slot(0);
    // Railcar fills rows 0 to 7 under code 1, which makes row 8 the first unfilled one.
    EXPECT_EQ(railcar.startBit[8], 255);
    EXPECT_EQ(railcar.conversion[8], tags::kNoConversion);
}

TEST_F(TagFormatTest, TheRailcarLengthIsOneSplitFieldAndNonRevenueSharesTheRailcarLayout) {
    Build(1);
    const TagFormat railcar = Slot(0);
    // The high part comes first and its low part directly after it under the same name. Together
    // they hold 3 + 9 = 12 bits: the largest length, 4095, is 7 in the high part and 511 in the
    // low part.
    EXPECT_EQ(FieldNameOf(railcar, 3), "Length");
    EXPECT_EQ(FieldNameOf(railcar, 4), "Length");
    EXPECT_EQ(railcar.startBit[3], 94);
    EXPECT_EQ(railcar.bitCount[3], 3);
    EXPECT_EQ(railcar.conversion[3], tags::kNumberLength);
    EXPECT_EQ(railcar.startBit[4], 47);
    EXPECT_EQ(railcar.bitCount[4], 9);
    EXPECT_EQ(railcar.conversion[4], tags::kNumberLowPart);

    const TagFormat nonRevenue = Slot(6);
    for (int f = 0; f < tags::kFormatFields; ++f) EXPECT_TRUE(SameField(railcar, f, nonRevenue, f)) << f;
}

TEST_F(TagFormatTest, SiteReplacementsKeepTheContainerFieldsTheyDoNotList) {
    Build(1);
    // Copied before the next build, because codes 7 and 8 both put another format in slot 5.
    const TagFormat container = Slot(5);

    Build(7);
    const TagFormat ttc = Slot(5);
    EXPECT_EQ(FieldNameOf(ttc, 0), "Transponder Type");
    EXPECT_EQ(FieldNameOf(ttc, 3), "CRC");
    // TTC replaces rows 0 to 3 only. The Container rows from 4 on stay in place and still count,
    // which is why its field count is 10.
    for (int f = 4; f < tags::kFormatFields; ++f) EXPECT_TRUE(SameField(container, f, ttc, f)) << f;

    Build(8);
    const TagFormat sara = Slot(5);
    EXPECT_EQ(FieldNameOf(sara, 4), "Wagon Number");
    EXPECT_EQ(FieldNameOf(sara, 6), "Orientation");
    EXPECT_EQ(FieldNameOf(sara, 7), "Max Gross Weight");
    // SARA replaces rows 0 to 6, so the first row kept from Container is 7, Max Gross Weight.
    for (int f = 7; f < tags::kFormatFields; ++f) EXPECT_TRUE(SameField(container, f, sara, f)) << f;

    // The other slots are those of the generic edition.
    for (int slot : {0, 1, 2, 3, 4, 6}) {
        // The generic edition has to be built again for each slot, since the inner loop leaves the
        // table at code 8.
        Build(1);
        const TagFormat generic = Slot(slot);
        for (int code : {7, 8}) {
            Build(code);
            const TagFormat site = Slot(slot);
            for (int f = 0; f < tags::kFormatFields; ++f) EXPECT_TRUE(SameField(generic, f, site, f)) << slot;
        }
    }
}

TEST_F(TagFormatTest, CustomerCode11RenamesOnlyTheNamesAndAddsAnOwnerLetter) {
    Build(1);
    const TagFormat railcar = Slot(0);
    const TagFormat locomotive = Slot(1);
    Build(11);
    const TagFormat renamed = Slot(0);
    EXPECT_EQ(FieldNameOf(renamed, 0), "Vehicle Class");
    EXPECT_EQ(FieldNameOf(renamed, 1), "Vehicle Number");
    // Only the names of these two rows change. Position, width, conversion and maximum must match
    // the generic railcar, so the same tag bits give the same values.
    for (int f : {0, 1}) {
        EXPECT_EQ(renamed.startBit[f], railcar.startBit[f]);
        EXPECT_EQ(renamed.bitCount[f], railcar.bitCount[f]);
        EXPECT_EQ(renamed.conversion[f], railcar.conversion[f]);
        EXPECT_STREQ(renamed.maximum[f], railcar.maximum[f]);
    }
    for (int f = 2; f < 8; ++f) EXPECT_TRUE(SameField(railcar, f, renamed, f)) << f;
    EXPECT_EQ(FieldNameOf(renamed, 8), "Owner's ID");
    EXPECT_EQ(renamed.startBit[8], 72);
    EXPECT_EQ(renamed.bitCount[8], 5);
    EXPECT_EQ(renamed.conversion[8], tags::kInitial);
    // The length of this text is the number of letters, so the owner field holds a single letter.
    EXPECT_STREQ(renamed.maximum[8], "Z");

    const TagFormat owned = Slot(1);
    EXPECT_EQ(FieldNameOf(owned, 0), "Equipment Initial");  // locomotives keep their identity fields
    for (int f = 0; f < 6; ++f) EXPECT_TRUE(SameField(locomotive, f, owned, f)) << f;
    EXPECT_EQ(FieldNameOf(owned, 6), "Owner's ID");
    // The owner letter sits at start bit 68 here but at 72 in the railcar, so neither the row nor
    // the position can be shared between the two formats.
    EXPECT_EQ(owned.startBit[6], 68);
}

// A slot of -1 means that no format of that edition matches.
struct FindCase {
    int customerCode;
    int formatCode;
    int group;
    int slot;
};

TEST_F(TagFormatTest, FindTagFormatSearchesDownwardsByCodeAndGroup) {
    // Format code 0 matches whatever the group, so under code 1 groups 0 and 17 both find slot 2.
    // With other format codes the group must match too: 51 with group 5 gives slot 1, while 51
    // with group 7 gives -1.
    const FindCase cases[] = {
        {1, 51, 19, 0},
        {1, 51, 5, 1},
        {1, 51, 6, 3},
        {1, 37, 5, 4},
        {1, 51, 10, 5},
        {1, 51, 14, 6},
        {1, 0, 0, 2},
        {1, 0, 17, 2},
        {1, 51, 7, -1},
        {1, 37, 19, -1},
        {1, 36, 5, -1},
        {1, 41, 19, -1},
        {1, 51, 27, -1},
        {1, 51, 8, -1},
        // Slot 5 holds a format code 0 format under codes 7 and 8 and hides "ASCII" in slot 2.
        {7, 0, 0, 5},
        {7, 0, 99, 5},
        {8, 0, 0, 5},
        {8, 0, 31, 5},
        // The container format is gone under those codes.
        {7, 51, 10, -1},
        {8, 51, 10, -1},
        {7, 51, 19, 0},
        {18, 51, 27, 7},
        {18, 51, 8, 8},
        {18, 51, 19, 0},
        {11, 51, 19, 0},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.customerCode) + "/" + std::to_string(c.formatCode) + "/" +
                     std::to_string(c.group));
        EXPECT_EQ(Build(c.customerCode).FindTagFormat(c.formatCode, c.group), c.slot);
    }
}

TEST_F(TagFormatTest, ABadSlotIndexIsADataTrapAndGivesSlotZero) {
    Build(1);
    // Covers indexes above the range and below it. Each call still returns a usable format, that
    // of slot 0, and adds an entry to the log.
    for (int index : {40, 200, -1}) {
        const TagFormat format = table_.GetTagFormatData(index);
        EXPECT_EQ(FormatNameOf(format), "Railcar") << index;
    }
    const std::string log = env_.MaintLog();
    EXPECT_NE(log.find("Data Trap: \"Format index error - GetTagFormatData\" index 1 = \"40\" index 2 = \"0\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("index 1 = \"200\""), std::string::npos);
    EXPECT_NE(log.find("index 1 = \"-1\""), std::string::npos);

    // Fresh diagnostics are needed because the fixture's log already holds the entries made above.
    // Reading every valid slot, unused ones included, must log nothing.
    tagtest::TestDiagnostics quiet;
    TagFormatTable table(quiet.diagnostics);
    table.BuildTagFormats(1);
    for (int i = 0; i < tags::kFormatSlots; ++i) (void)table.GetTagFormatData(i);
    EXPECT_EQ(quiet.MaintLog(), "");
}

TEST_F(TagFormatTest, FindFormatByNameSeesOnlyTheEditionsFormats) {
    // Names match exactly, including case. An empty name finds nothing, even though code 1 leaves
    // slots unused. Container disappears under code 7 because TTC takes its slot.
    EXPECT_EQ(Build(1).FindFormatByName("Railcar"), 0);
    EXPECT_EQ(Build(1).FindFormatByName("Container"), 5);
    EXPECT_EQ(Build(1).FindFormatByName("TTC"), -1);
    EXPECT_EQ(Build(1).FindFormatByName("railcar"), -1);
    EXPECT_EQ(Build(1).FindFormatByName(""), -1);
    EXPECT_EQ(Build(7).FindFormatByName("TTC"), 5);
    EXPECT_EQ(Build(7).FindFormatByName("Container"), -1);
    EXPECT_EQ(Build(18).FindFormatByName("Generator Set"), 8);
}

}  // namespace
