#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/store/data_file_images.h"
#include "core/tables/serial_numbers.h"
#include "tests/support/store_fixture.h"

// The serial number table through the store's data files: what a start reads back, the saves written as
// patches of the records that changed, and the whole-file method.
namespace {

using core::SerialNumberRecord;
using core::SerialNumberTable;
using testsupport::StoreFixture;

SerialNumberRecord OneSerial(const char* text) {
    SerialNumberRecord record = SerialNumberTable::EmptyRecord();
    SerialNumberTable::SetSlot(record, 0, text, core::kSerialSlotScanned, 1234);
    return record;
}

void AddVehicles(StoreFixture& f, int count) {
    for (int i = 0; i < count; ++i) f.Vehicles().AddRailCarData(StoreFixture::Vehicle("", "v"), false);
    f.Files().SaveRailCarFile();
}

std::string TableImage(StoreFixture& f) {
    const int n = core::RailCarFileVehicleCount(f.Vehicles().RailCarTable());
    return core::BuildSerialImage(n, std::as_const(f.store->GetSerialRecords()).Table());
}

TEST(SerialFileSaves, ChangedRecordsArePatchedAndAStartReadsEveryOneBack) {
    auto f = std::make_unique<StoreFixture>();
    AddVehicles(*f, 3);
    SerialNumberTable& table = f->store->GetSerialNumbers();
    table.UpdateSerialNumberData(1, OneSerial("FIRST"));  // the first save after the start is whole

    struct Step {
        const char* what;
        std::function<void(StoreFixture&)> change;
    };
    const Step steps[] = {
        {"a record changed",
         [](StoreFixture& s) { s.store->GetSerialNumbers().UpdateSerialNumberData(2, OneSerial("B")); }},
        {"a record emptied", [](StoreFixture& s) { s.store->GetSerialNumbers().ClearSerialNumberData(1); }},
        {"a record changed after a look for any serial numbers",
         [](StoreFixture& s) {
             EXPECT_TRUE(s.store->GetSerialNumbers().AnySerialNumbers());
             s.store->GetSerialNumbers().UpdateSerialNumberData(0, OneSerial("AFTER ANY"));
         }},
        {"vehicles added at the end, then a record of a new one",
         [](StoreFixture& s) {
             AddVehicles(s, 4);
             s.store->GetSerialNumbers().UpdateSerialNumberData(6, OneSerial("NEW"));
         }},
        {"the last vehicles deleted, the file shrinks",
         [](StoreFixture& s) {
             for (int i = 3; i < 7; ++i) ASSERT_EQ(s.Vehicles().DeleteRailCarData(i, true), 0);
             s.store->GetSerialNumbers().UpdateSerialNumberData(0, OneSerial("ZERO"));
         }},
    };
    for (const Step& step : steps) {
        f->store->GetSerialNumbers().UpdateSerialNumberData(2, OneSerial(step.what));
        const std::uint64_t patchedBefore = f->store->GetJournaledFiles().PatchedImages();
        step.change(*f);
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << step.what;
        EXPECT_GT(f->store->GetJournaledFiles().PatchedImages(), patchedBefore) << step.what;
        const std::string image = TableImage(*f);
        EXPECT_TRUE(f->store->GetJournaledFiles().PendingImage("serialdata.ads") == image) << step.what;
        f->Restart();
        EXPECT_TRUE(TableImage(*f) == image) << step.what << ": a start reads another table";
        EXPECT_EQ(f->MaintLines(), std::vector<std::string>{}) << step.what;
    }
    const SerialNumberTable& back = f->store->GetSerialNumbers();
    EXPECT_EQ(SerialNumberTable::SlotText(back.GetSerialNumberData(0), 0), "ZERO");
    EXPECT_EQ(back.AreThereSerialNumbers(1), 0);
    EXPECT_EQ(SerialNumberTable::SlotText(back.GetSerialNumberData(2), 0), "the last vehicles de") << "cut to 20";
    EXPECT_EQ(f->store->GetSerialRecords().SerialFileCount(), 3);
}

TEST(SerialFileSaves, TheWholeFileMethodKeepsTheSerialNumbersToo) {
    auto f = std::make_unique<StoreFixture>();
    f->policy.method = core::SaveMethod::WholeFile;
    f->Restart();
    AddVehicles(*f, 2);
    f->store->GetSerialNumbers().UpdateSerialNumberData(1, OneSerial("W1"));
    f->store->GetSerialNumbers().UpdateSerialNumberData(0, OneSerial("W0"));
    EXPECT_EQ(f->store->GetJournaledFiles().PatchedImages(), 0u);
    f->Restart();
    EXPECT_EQ(SerialNumberTable::SlotText(f->store->GetSerialNumbers().GetSerialNumberData(0), 0), "W0");
    EXPECT_EQ(SerialNumberTable::SlotText(f->store->GetSerialNumbers().GetSerialNumberData(1), 0), "W1");
    EXPECT_EQ(f->store->GetSerialNumbers().GetSerialNumberData(1).readTime[0], 1234u);
}

}  // namespace
