/*
 * Encodes reference tags, decodes them and checks the RAIL text line built from each record.
 * Decode fills the format table and decodes the tag against it; BuildRailLine then takes that same
 * table, so the decode has to come first. The cases are a railcar, a second-frame tag and a text
 * tag with out-of-range field counts.
 */
#include "tags/rail_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tags/tag_decoder.h"
#include "tests/tags/tag_test_support.h"

namespace {

using core::DecodedTagRecord;
using tagtest::InitialValue;
using tagtest::ReferenceTag;

class RailLineTest : public ::testing::Test {
  protected:
    DecodedTagRecord Decode(const ReferenceTag& tag, int customerCode = 1) {
        table_.BuildTagFormats(customerCode);
        DecodedTagRecord record{};
        (void)decoder_.DecodeTagData(tag.Bytes().data(), record, tags::kEncodingSixBitBytes, 20);
        return record;
    }

    tagtest::TestDiagnostics env_;
    tags::TagFormatTable table_{env_.diagnostics};
    tags::TagDecoder decoder_{table_, env_.diagnostics};
};

TEST_F(RailLineTest, ARailcarLineLeavesOutTheLowHalfOfItsLength) {
    const ReferenceTag railcar = tagtest::ReferenceRailcar();
    // The 600 is followed directly by the 4, with no empty text between them.
    EXPECT_EQ(tags::BuildRailLine(table_, Decode(railcar)),
              "RAIL,\"51\",\"1\",\"19\",\"UP  \",\"12345\",\"Right\",\"600\",\"4\",\"1\",\"2\"\r\n");
}

TEST_F(RailLineTest, FieldsSkippedOnTheSecondFrameAreEmptyTexts) {
    ReferenceTag dynamic;
    dynamic.Set(0, 5, 5)
        .Set(7, 19, InitialValue("BNSF", 4))
        .Set(26, 20, 4721)
        .Set(47, 9, 220)
        .Set(104, 1, 1)
        .Set(117, 1, 1)
        .Set(118, 6, 37);
    // The 220 set at bit 47 comes out as an empty text, but its place is kept, so later texts do
    // not shift.
    EXPECT_EQ(tags::BuildRailLine(table_, Decode(dynamic)),
              "RAIL,\"37\",\"2\",\"5\",\"BNSF\",\"4721\",\"Left\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"0\",\"\",\"\","
              "\"1\"\r\n");
}

TEST_F(RailLineTest, AnAsciiTagAndADamagedFieldCount) {
    ReferenceTag ascii;
    ascii.SetText(0, "/ABCDEFGHIJKLMNOPQRS");  // format code 51 with group 7: no such format
    DecodedTagRecord record = Decode(ascii);
    EXPECT_EQ(tags::BuildRailLine(table_, record), "RAIL,\"0\",\"1\",\"7\",\"/ABCDEFGHI\",\"JKLMNOPQRS\"\r\n");
    // A count from a damaged vehicle file never walks past the 20 texts.
    record.fieldCount = 1000;
    const std::string line = tags::BuildRailLine(table_, record);
    // Three head values and 20 texts, with two quotes each, make 46.
    EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 2 * (3 + 20)) << line;
    // A negative count gives no texts and leaves the comma after the group.
    record.fieldCount = -4;
    EXPECT_EQ(tags::BuildRailLine(table_, record), "RAIL,\"0\",\"1\",\"7\",\r\n");
}

}  // namespace
