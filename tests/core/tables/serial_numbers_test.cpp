#include "core/tables/serial_numbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/records/serial_file_records.h"
#include "tests/support/track_store_fixture.h"

namespace core {
namespace {

using testsupport::TrackStoreFixture;

struct SerialFixture {
    SerialFixture() : table(f->diag, records, *f->vehicles, f->files) {}
    std::unique_ptr<TrackStoreFixture> f = std::make_unique<TrackStoreFixture>();
    std::unique_ptr<SerialFileRecords> recordsOwner = std::make_unique<SerialFileRecords>();
    SerialFileRecords& records = *recordsOwner;
    SerialNumberTable table;
};

SerialNumberRecord WithSlots(std::initializer_list<std::pair<int, const char*>> slots) {
    SerialNumberRecord record = SerialNumberTable::EmptyRecord();
    for (const auto& [slot, text] : slots) SerialNumberTable::SetSlot(record, slot, text, kSerialSlotScanned, 77);
    return record;
}

TEST(SerialNumberTable, ARecordStoredIsTheOneReadBackAndEachUpdateSavesTheFile) {
    SerialFixture s;
    SerialNumberRecord record = WithSlots({{0, "A1"}, {3, "B2"}});
    SerialNumberTable::SetSlot(record, 4, "123456789012345678901234", kSerialSlotTyped, 99);
    s.table.UpdateSerialNumberData(1999, record);
    EXPECT_EQ(s.f->files.serialSaves, 1);

    const SerialNumberRecord back = s.table.GetSerialNumberData(1999);
    EXPECT_EQ(SerialNumberTable::SlotText(back, 0), "A1");
    EXPECT_EQ(SerialNumberTable::SlotText(back, 3), "B2");
    EXPECT_EQ(SerialNumberTable::SlotText(back, 4), "12345678901234567890") << "cut to 20 characters";
    EXPECT_EQ(back.slotUsed[4], kSerialSlotTyped);
    EXPECT_EQ(back.readTime[4], 99u);
    EXPECT_EQ(back.readTime[0], 77u);
    EXPECT_EQ(s.table.GetSerialNumberData(1998).slotUsed[0], kSerialSlotFree);
    // The file's bytes are the record's image.
    EXPECT_EQ(std::memcmp(s.records.GetSerialFileRecord(1999).bytes, &back, sizeof back), 0);
}

TEST(SerialNumberTable, FreeSlotDuplicateAndAnyAnswerFromTheUsedFlags) {
    SerialFixture s;
    EXPECT_EQ(s.table.FindEmptySerialNumberData(5), 0);
    EXPECT_EQ(s.table.AreThereSerialNumbers(5), 0);

    SerialNumberRecord record = WithSlots({{0, "A1"}, {1, "B2"}, {2, "C3"}});
    SerialNumberTable::FreeSlot(record, 1);
    s.table.UpdateSerialNumberData(5, record);
    EXPECT_EQ(s.table.FindEmptySerialNumberData(5), 1) << "a freed slot is the first free one again";
    EXPECT_EQ(s.table.AreThereSerialNumbers(5), 1);
    EXPECT_EQ(s.table.FindDuplicateSerialNumberData(5, "C3"), 2);
    EXPECT_EQ(s.table.FindDuplicateSerialNumberData(5, "B2"), -1) << "a freed slot's old text is no duplicate";
    EXPECT_EQ(s.table.FindDuplicateSerialNumberData(5, "C"), -1) << "only the exact text";
    EXPECT_EQ(s.table.FindDuplicateSerialNumberData(5, "C33"), -1);

    SerialNumberRecord full = SerialNumberTable::EmptyRecord();
    for (int slot = 0; slot < kSerialSlots; ++slot) {
        SerialNumberTable::SetSlot(full, slot, std::to_string(slot), kSerialSlotScanned, 1);
    }
    s.table.UpdateSerialNumberData(6, full);
    EXPECT_EQ(s.table.FindEmptySerialNumberData(6), -1);
    EXPECT_EQ(s.table.FindDuplicateSerialNumberData(6, "39"), 39);

    // Only vehicles in use count for "any serial numbers at all".
    EXPECT_FALSE(s.table.AnySerialNumbers());
    for (int i = 0; i < 6; ++i) s.f->vehicles->AddRailCarData(TrackStoreFixture::Vehicle(""), false);
    EXPECT_TRUE(s.table.AnySerialNumbers());
    s.table.ClearSerialNumberData(5);
    EXPECT_EQ(s.table.AreThereSerialNumbers(5), 0);
    EXPECT_FALSE(s.table.AnySerialNumbers()) << "vehicle 6 is not in use";
    s.f->vehicles->AddRailCarData(TrackStoreFixture::Vehicle(""), false);
    EXPECT_TRUE(s.table.AnySerialNumbers());
    s.table.ClearAllSerialNumberData();
    EXPECT_EQ(s.table.AreThereSerialNumbers(6), 0);
    EXPECT_FALSE(s.table.AnySerialNumbers());
}

TEST(SerialNumberTable, ABadIndexIsReportedWithItsTextAndChangesNothing) {
    SerialFixture s;
    s.table.UpdateSerialNumberData(0, WithSlots({{0, "first"}}));
    s.f->files.serialSaves = 0;
    struct Case {
        const char* text;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Car index error - GetSerialNumberData",
         [&] { EXPECT_EQ(SerialNumberTable::SlotText(s.table.GetSerialNumberData(2000), 0), "first"); }},
        {"Car index error - GetSerialNumberData",
         [&] { EXPECT_EQ(SerialNumberTable::SlotText(s.table.GetSerialNumberData(-1), 0), "first"); }},
        {"Car index error - UpdateSerialNumberData",
         [&] { s.table.UpdateSerialNumberData(2000, SerialNumberTable::EmptyRecord()); }},
        {"Car index error - FindEmptySerialNumberData", [&] { EXPECT_EQ(s.table.FindEmptySerialNumberData(-1), -1); }},
        {"Car index error - AreThereSerialNumbers", [&] { EXPECT_EQ(s.table.AreThereSerialNumbers(2000), -1); }},
        {"Car index error - FindDuplicateSerialNumberData",
         [&] { EXPECT_EQ(s.table.FindDuplicateSerialNumberData(2000, "first"), -1); }},
        {"Car index error - ClearSerialNumberData", [&] { s.table.ClearSerialNumberData(-5); }},
    };
    for (const Case& c : cases) {
        s.f->ClearLog();
        c.call();
        const auto traps = s.f->TrapTexts();
        ASSERT_EQ(traps.size(), 1u) << c.text;
        EXPECT_EQ(traps[0], c.text);
    }
    EXPECT_EQ(s.f->files.serialSaves, 0) << "a refused operation writes nothing";
    EXPECT_EQ(SerialNumberTable::SlotText(s.table.GetSerialNumberData(0), 0), "first");
}

}  // namespace
}  // namespace core
