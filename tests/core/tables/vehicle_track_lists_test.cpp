#include "core/tables/vehicle_track_lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/tables/rail_vehicles.h"
#include "tests/support/track_store_fixture.h"

namespace core {
namespace {

using testsupport::TrackStoreFixture;

// Vehicles 0, 1, 2 read in that order onto track 0 ("A"), vehicle 3 on no track, and a copy of the table for
// the lists to change.
class VehicleTrackListsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f = std::make_unique<TrackStoreFixture>();
        f->DefineTrack(0, "A");
        f->AddOnTrack("A", 3);
        f->vehicles->AddRailCarData(TrackStoreFixture::Vehicle(""), false);
        records = std::make_unique<VehicleTable>();
        for (int i = 0; i < kRailVehicleCount; ++i) records->Mutable(i) = f->vehicles->RailCarTable()[i];
        lists = std::make_unique<VehicleTrackLists>(f->diag, *f->tracks, *records);
    }
    // The indexes from `first` along the next links (track or read order), bounded by the table size.
    std::vector<int> Order(int first, bool readOrder) const {
        std::vector<int> order;
        for (int i = first; i >= 0 && i < kRailVehicleCount && order.size() < kRailVehicleCount;) {
            order.push_back(i);
            i = readOrder ? (*records)[i].nextAdded : (*records)[i].nextOnTrack;
        }
        return order;
    }
    std::unique_ptr<TrackStoreFixture> f;
    std::unique_ptr<VehicleTable> records;
    std::unique_ptr<VehicleTrackLists> lists;
};

TEST_F(VehicleTrackListsTest, DetachEverywhereLeavesNoLinkToTheVehicleAndGivesTheOneReadBefore) {
    struct Case {
        const char* label;
        int detached;
        bool damageOwnLinks;  // its own links name itself and leave the table: the neighbours' links count
        int readBefore;
        std::vector<int> track;
        std::vector<int> readOrder;
    };
    const Case cases[] = {
        {"head", 0, false, -1, {1, 2}, {1, 2, 3}},
        {"middle", 1, false, 0, {0, 2}, {0, 2, 3}},
        {"tail of the track", 2, false, 1, {0, 1}, {0, 1, 3}},
        {"middle with damaged links", 1, true, 0, {0, 2}, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        // A yard's stored status naming the vehicle as its first and last moves past it as well.
        TrackStatusRecord& yardStatus = f->tracks->YardTrackStatusTable(0)[5];
        yardStatus.firstVehicle = c.detached;
        yardStatus.lastVehicle = c.detached;
        if (c.damageOwnLinks) {
            RailVehicleRecord& r = records->Mutable(c.detached);
            r.prevOnTrack = c.detached;
            r.nextOnTrack = kRailVehicleCount;
            r.prevAdded = -7;
            r.nextAdded = c.detached;
        }

        EXPECT_EQ(lists->DetachEverywhere(c.detached), c.readBefore);

        const TrackStatusRecord status = f->tracks->GetTrackStatus(0);
        EXPECT_EQ(Order(status.firstVehicle, false), c.track);
        EXPECT_EQ(status.lastVehicle, c.track.back());
        EXPECT_EQ(Order(c.readOrder.front(), true), c.readOrder);
        EXPECT_EQ((*records)[c.readOrder.front()].prevAdded, -1);
        const int afterOnTrack = c.detached == 2 ? -1 : c.detached + 1;
        EXPECT_EQ(yardStatus.firstVehicle, afterOnTrack);
        EXPECT_EQ(yardStatus.lastVehicle, c.detached == 0 ? -1 : c.detached - 1);
        for (int i = 0; i < kRailVehicleCount; ++i) {
            if (i == c.detached) continue;
            const RailVehicleRecord& r = (*records)[i];
            ASSERT_TRUE(r.prevOnTrack != c.detached && r.nextOnTrack != c.detached && r.prevAdded != c.detached &&
                        r.nextAdded != c.detached)
                << i;
        }
    }
}

}  // namespace
}  // namespace core
