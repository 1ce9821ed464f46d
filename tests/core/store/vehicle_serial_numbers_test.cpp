#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/tables/serial_numbers.h"
#include "tests/support/store_fixture.h"

// The serial numbers of a record belong to the vehicle stored in it: a vehicle added to a record that held
// a deleted or given-up vehicle starts without any, in the table and in "serialdata.ads".
namespace {

using core::SerialNumberRecord;
using core::SerialNumberTable;
using testsupport::StoreFixture;

SerialNumberRecord OneSerial(const char* text) {
    SerialNumberRecord record = SerialNumberTable::EmptyRecord();
    SerialNumberTable::SetSlot(record, 0, text, core::kSerialSlotScanned, 1234);
    return record;
}

TEST(VehicleSerialNumbers, AVehicleAddedToAFormerVehiclesRecordHasNoneOfItsSerialNumbers) {
    struct Case {
        const char* what;
        // Leaves the record `former` (which has serial numbers) free or about to be reused; gives the record
        // the new vehicle is expected in.
        std::function<int(StoreFixture&, int former)> makeRoom;
        bool assignToTrack;
    };
    const Case cases[] = {
        {"the former vehicle deleted",
         [](StoreFixture& f, int former) {
             EXPECT_EQ(f.Vehicles().DeleteRailCarData(former, true), 0);
             return former;
         },
         false},
        {"the former vehicle deleted, the new one put on a track",
         [](StoreFixture& f, int former) {
             EXPECT_EQ(f.Vehicles().DeleteRailCarData(former, true), 0);
             return former;
         },
         true},
        {"the table full: the oldest vehicle gives way",
         [](StoreFixture& f, int former) {
             for (int i = 1; i < core::kRailVehicleCount; ++i) {
                 f.Vehicles().AddRailCarData(StoreFixture::Vehicle("", "filler", 2000), false);
             }
             return former;  // the oldest
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = std::make_unique<StoreFixture>();
        f->DefineTrack(3, "K9");
        const int former = f->Vehicles().AddRailCarData(StoreFixture::Vehicle("", "old", 1000), false);
        f->Files().SaveRailCarFile();
        SerialNumberTable& serials = f->store->GetSerialNumbers();
        serials.UpdateSerialNumberData(former, OneSerial("OLD 1"));
        ASSERT_EQ(serials.AreThereSerialNumbers(former), 1);

        const int expected = c.makeRoom(*f, former);
        const int added = f->Vehicles().AddRailCarData(StoreFixture::Vehicle("K9", "new", 3000), c.assignToTrack);
        f->Files().SaveRailCarFile();
        ASSERT_EQ(added, expected);
        EXPECT_STREQ(f->Vehicles().GetRailCarData(added).fields[core::kFieldStatus], "new");
        EXPECT_EQ(serials.AreThereSerialNumbers(added), 0);
        EXPECT_EQ(serials.FindDuplicateSerialNumberData(added, "OLD 1"), -1);

        f->Restart();
        EXPECT_EQ(f->store->GetSerialNumbers().AreThereSerialNumbers(added), 0) << "the file has none either";
        EXPECT_FALSE(f->store->GetSerialNumbers().AnySerialNumbers());
    }
}

}  // namespace
