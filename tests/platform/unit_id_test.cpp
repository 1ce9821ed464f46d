/*
 * Writes machine-id files of known content and checks the eight bytes MachineUnitId makes by
 * XORing the first 16 hex digits with the last 16. Unusable text gives no id, and FixedUnitId
 * returns the bytes it was given.
 */
#include "platform/unit_id.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(UnitIdTest, MachineIdHalvesAreFoldedIntoEightBytes) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("machine-id");
    // Lower case, upper case and a line end are all mixed in here, and the reader has to accept
    // each.
    ASSERT_TRUE(WriteFileAtomically(path, "0123456789abcdefFEDCBA9876543210\n"));
    const std::optional<UnitId> id = MachineUnitId(path).ReadUnitId();
    ASSERT_TRUE(id.has_value());
    // 01^fe 23^dc 45^ba 67^98 89^76 ab^54 cd^32 ef^10
    EXPECT_EQ(*id, (UnitId{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(MachineUnitId(path).ReadUnitId(), id) << "stable for one machine";

    // Without a line end this time; only the last pair differs, 00^01 = 01.
    ASSERT_TRUE(WriteFileAtomically(path, "00000000000000000000000000000001"));
    EXPECT_EQ(MachineUnitId(path).ReadUnitId(), (UnitId{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(UnitIdTest, MissingOrMalformedMachineIdGivesNothing) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("machine-id");
    EXPECT_FALSE(MachineUnitId(path).ReadUnitId().has_value());
    // In turn: empty, too short, 32 characters ending in a non-hex g, and 34 digits.
    for (const char* text : {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef00"}) {
        ASSERT_TRUE(WriteFileAtomically(path, text));
        EXPECT_FALSE(MachineUnitId(path).ReadUnitId().has_value()) << text;
    }
}

TEST(UnitIdTest, FixedUnitIdGivesItsBytesOrNothing) {
    EXPECT_EQ(FixedUnitId(UnitId{1, 2, 3, 4, 5, 6, 7, 8}).ReadUnitId(), (UnitId{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(FixedUnitId().ReadUnitId().has_value());
}

}  // namespace
}  // namespace platform
