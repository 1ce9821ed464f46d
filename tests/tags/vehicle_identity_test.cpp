/*
 * Checks which decoded tags yield a car initial and number, and how the two are joined into an id.
 * The answer depends on the format table, which is rebuilt for a customer code before each lookup,
 * and on the tag's kind and equipment group. Most tags are filled in by hand, one goes through the
 * real decoder, and the maintenance log shows whether a lookup raised a Data Trap.
 */
#include "tags/vehicle_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "tags/tag_decoder.h"
#include "tests/tags/tag_test_support.h"

namespace {

using core::DecodedTagRecord;
using tagtest::InitialValue;
using tagtest::ReferenceTag;

// Each text goes into the field of the same index, so the order of the texts must follow the
// format the kind stands for. The kind is stored in one byte, which still holds the 200 used
// below.
DecodedTagRecord Record(int kind, int group, const std::vector<std::string>& texts) {
    DecodedTagRecord tag{};
    tag.valid = 1;
    tag.frameNumber = 1;
    tag.kind = static_cast<std::uint8_t>(kind);
    tag.equipmentGroup = group;
    tag.fieldCount = static_cast<int>(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) core::SetText(tag.fieldText[i], texts[i].c_str());
    return tag;
}

struct IdentityCase {
    const char* what;
    int customerCode;
    DecodedTagRecord tag;
    const char* initial;
    const char* number;
};

class VehicleIdentityTest : public ::testing::Test {
  protected:
    tagtest::TestDiagnostics env_;
    // Declared after the environment because it is built from the environment's diagnostics.
    tags::TagFormatTable table_{env_.diagnostics};
};

TEST_F(VehicleIdentityTest, OnlyRailcarsAndLocomotivesHaveAnIdentity) {
    const std::vector<std::string> railcar = {"UP  ", "12345", "Right", "600", "", "4", "1", "2"};
    // Under code 8 the initial comes from field 2 ("ZA") and the number from field 4 ("12345678"),
    // not from the first two fields as with the railcar.
    const std::vector<std::string> sara = {"WAGONS", " ", "ZA", " ", "12345678", " ", "N", "45", "0", "0"};
    const IdentityCase cases[] = {
        {"railcar with a two-letter initial", 1, Record(0, 19, railcar), "UP  ", "12345"},
        {"locomotive", 1, Record(1, 5, {"BNSF", "4721", "Left", "220", "6", "2"}), "BNSF", "4721"},
        {"dynamic locomotive", 1, Record(4, 5, {"CSXT", "88", "Left"}), "CSXT", "88"},
        {"end-of-train device", 1, Record(3, 6, {"ABCD", "77", "2", "Right"}), "", ""},
        {"container", 1, Record(5, 10, {"MSCU", "123456"}), "", ""},
        {"non-revenue vehicle", 1, Record(6, 14, railcar), "", ""},
        {"railcar under code 11: no field named Equipment Initial", 11, Record(0, 19, railcar), "", ""},
        {"locomotive under code 11", 11, Record(1, 5, {"BNSF", "4721"}), "BNSF", "4721"},
        {"site vehicle under code 8", 8, Record(5, 99, sara), "ZA", "12345678"},
        {"site vehicle outside code 8", 1, Record(5, 99, sara), "", ""},
        {"railcar under code 8", 8, Record(0, 19, railcar), "UP  ", "12345"},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.what);
        table_.BuildTagFormats(c.customerCode);
        const tags::CarInitialAndNumber identity = tags::GetCarInitialandNumber(table_, env_.diagnostics, c.tag);
        EXPECT_EQ(identity.initial, c.initial);
        EXPECT_EQ(identity.number, c.number);
        EXPECT_EQ(tags::GetCarID(table_, env_.diagnostics, c.tag), std::string(c.initial) + c.number);
    }
    // A tag without an identity is an ordinary answer: none of the cases may log a trap, and no
    // function name may be left on the trace once the calls have returned.
    EXPECT_EQ(env_.MaintLog(), "");
    EXPECT_TRUE(env_.diagnostics.RecentFunctions().empty());
}

TEST_F(VehicleIdentityTest, TheIdOfADecodedRailcarKeepsTheInitialsBlanks) {
    table_.BuildTagFormats(1);
    ReferenceTag tag;
    // "UP" with two blanks codes as ((20 * 27 + 16) * 27 + 0) * 27 + 0 = 405324, which fits the 19
    // bits. Decoding gives back all four characters, so the id has two blanks before the number.
    tag.Set(0, 5, 19).Set(7, 19, InitialValue("UP", 4)).Set(26, 20, 98765).Set(56, 5, 3).Set(118, 6, 51);
    DecodedTagRecord record{};
    const tags::TagDecoder decoder(table_, env_.diagnostics);
    ASSERT_EQ(decoder.DecodeTagData(tag.Bytes().data(), record, tags::kEncodingSixBitBytes, 20), 0);
    EXPECT_EQ(tags::GetCarID(table_, env_.diagnostics, record), "UP  98765");
}

TEST_F(VehicleIdentityTest, AKindThatIsNoSlotIsADataTrapAndReadsWithSlotZero) {
    table_.BuildTagFormats(1);
    const DecodedTagRecord tag = Record(200, 19, {"UP  ", "12345"});
    // Slot 0 is the railcar format, so its field names still find the initial and the number after
    // the trap is logged.
    EXPECT_EQ(tags::GetCarID(table_, env_.diagnostics, tag), "UP  12345");
    const std::string log = env_.MaintLog();
    EXPECT_NE(log.find("\"Format index error - GetTagFormatData\" index 1 = \"200\" index 2 = \"0\""),
              std::string::npos)
        << log;
    // The trace of the Data Trap names the operation that asked.
    EXPECT_NE(log.find("\"GetCarID\""), std::string::npos) << log;

    (void)tags::GetCarInitialandNumber(table_, env_.diagnostics, tag);
    // The trace keeps the first 20 characters of a name.
    EXPECT_NE(env_.MaintLog().find("\"GetCarInitialandNumb\""), std::string::npos);
}

}  // namespace
