#include "tags/vehicle_reader_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tags/tag_format.h"
#include "tests/tags/tag_test_support.h"

namespace tags {
namespace {

constexpr char kReadTime[] = "&2025-03-21 09:05:03.250";

class VehicleReaderReportTest : public ::testing::Test {
  protected:
    VehicleReaderReportTest() { formats.BuildTagFormats(1); }

    // Decodes the line from a buffer of exactly its size, so that a read past its end shows.
    int Decode(const std::string& line, core::DecodedTagRecord& tag) {
        const std::unique_ptr<char[]> exact(new char[line.size()]);
        std::memcpy(exact.get(), line.data(), line.size());
        return DecodeVehicleReaderReport(decoder, diag.diagnostics, std::string_view(exact.get(), line.size()), tag);
    }

    tagtest::TestDiagnostics diag;
    TagFormatTable formats{diag.diagnostics};
    TagDecoder decoder{formats, diag.diagnostics};
    const std::string railcar = tagtest::ReferenceRailcar().SixBitText();
};

TEST_F(VehicleReaderReportTest, ReportLineGivesTheTagAndItsAuxValues) {
    core::DecodedTagRecord tag{};
    tag.readerIndex = 1;
    const int kind = Decode("#" + railcar + kReadTime + "%12-34-1F-5\r\n", tag);
    EXPECT_EQ(kind, 0) << "the railcar format";
    EXPECT_EQ(tag.kind, 0);
    EXPECT_EQ(tag.formatCode, 51);
    EXPECT_EQ(tag.equipmentGroup, 19);
    EXPECT_EQ(tagtest::Text(tag, 0), "UP  ");
    EXPECT_EQ(tagtest::Text(tag, 1), "12345");
    EXPECT_EQ(tag.auxValue1, 12);
    EXPECT_EQ(tag.auxValue2, 34);
    EXPECT_EQ(tag.auxHexValue, 31);
    EXPECT_EQ(tag.readerIndex, 1) << "the link's value stays";
    EXPECT_EQ(diag.MaintLog(), "");
}

TEST_F(VehicleReaderReportTest, AuxValuesAreReadUpToTheFirstMissingSeparator) {
    struct Case {
        const char* aux;
        int value1;
        int value2;
        int hex;
    };
    const Case cases[] = {
        {"", 0, 0, 0},                           // no "%" at all
        {"%12", 0, 0, 0},                        // no "-" after the first number
        {"%12-34", 12, 0, 0},                    // none after the second
        {"%12-34-1F", 12, 34, 0},                // the digits need a "-" after them
        {"%7-8-0a-1", 7, 8, 42},                 // any other character counts its code minus 55
        {"%1-2-00-0 then %5-6-0A-1", 5, 6, 10},  // the last "%" of the line
        {"%99999999999-2-FF-0", 2147483647, 2, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aux);
        core::DecodedTagRecord tag{};
        tag.auxValue1 = tag.auxValue2 = tag.auxHexValue = -7;  // whatever an earlier read left
        EXPECT_EQ(Decode("#" + railcar + kReadTime + c.aux + "\r\n", tag), 0);
        EXPECT_EQ(tag.auxValue1, c.value1);
        EXPECT_EQ(tag.auxValue2, c.value2);
        EXPECT_EQ(tag.auxHexValue, c.hex);
    }
}

TEST_F(VehicleReaderReportTest, TrackAndSpotTextsAreTagsOnlyWhenTheLineItselfBeginsWithThem) {
    core::DecodedTagRecord tag{};
    // The 20 characters of a track tag after the first character: an "ASCII" tag for the handler to see.
    EXPECT_EQ(Decode("#TRK201 05 TRACK 12 Y" + std::string(kReadTime) + "\r\n", tag), 2);
    EXPECT_EQ(tag.kind, 2);
    EXPECT_EQ(tagtest::Text(tag, 0).substr(0, 3), "TRK");

    core::DecodedTagRecord line{};
    EXPECT_EQ(Decode("TRK201 05 TRACK 12 Y\r\n", line), 200) << "no \"&\" needed";
    EXPECT_EQ(line.kind, 200);
    EXPECT_EQ(tagtest::Text(line, 0), "TRK201 05 ");
    EXPECT_EQ(Decode("SPOTA01 TRACK 12  0005\r\n", line), 202);
    EXPECT_EQ(line.kind, 202);
    EXPECT_EQ(tagtest::Text(line, 0), "SPOTA01 TR");
    EXPECT_EQ(diag.MaintLog(), "");
}

TEST_F(VehicleReaderReportTest, LineWithoutItsAuxPartIsNoTag) {
    const std::string lines[] = {
        "#" + railcar + "\r\n",                 // no "&"
        "#" + railcar.substr(0, 19) + "&\r\n",  // an "&" inside the tag's characters does not count
        "#",
        "",
    };
    for (const std::string& line : lines) {
        core::DecodedTagRecord tag{};
        EXPECT_EQ(Decode(line, tag), -1) << line;
    }
    EXPECT_NE(diag.MaintLog().find("Missing aux data \"#" + railcar + "\"\r\n"), std::string::npos) << diag.MaintLog();
}

}  // namespace
}  // namespace tags
