#include "tags/find_earlier_rail_car.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tags/tag_format.h"
#include "tags/vehicle_record_identity.h"
#include "tests/support/track_store_fixture.h"

namespace tags {
namespace {

using testsupport::TrackStoreFixture;

// The format table is built on the store fixture's diagnostics, so the fixture is made first; as
// the earlier member it is also destroyed last.
class FindEarlierRailCarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f = std::make_unique<TrackStoreFixture>();
        formats = std::make_unique<TagFormatTable>(f->diag);
        formats->BuildTagFormats(1);
        now = platform::LocalStamp32(f->clock);
    }

    // A railcar "<initial><number>" recorded at a time, on a track or not.
    int Add(const char* initial, const char* number, std::uint32_t time, const char* track = "T",
            int group = kGroupRailcar) {
        core::RailVehicleRecord r = TrackStoreFixture::Vehicle(track, time);
        r.tag.valid = 1;
        r.tag.kind = 0;
        // Another group than railcar lets a test store a record that has fields but yields no
        // vehicle ID.
        r.tag.equipmentGroup = group;
        r.tag.formatCode = 51;
        core::SetText(r.tag.fieldText[0], initial);
        core::SetText(r.tag.fieldText[1], number);
        return f->vehicles->AddRailCarData(r, false);
    }

    // With skip at -1 the reference is the present second, and a record of that same second still
    // counts. With an index, that record's own time is the reference and a match must be strictly
    // earlier.
    int Find(const char* id, int skip = -1, bool onTrackOnly = false) {
        return FindEarlierRailCar(*f->vehicles, *formats, f->diag, f->clock, id, skip, onTrackOnly);
    }

    std::unique_ptr<TrackStoreFixture> f;
    std::unique_ptr<TagFormatTable> formats;
    std::uint32_t now = 0;
};

TEST_F(FindEarlierRailCarTest, AnEmptyTableFindsNothing) { EXPECT_EQ(Find("AB  1234"), -1); }

// With a at now - 100 and b and c at now - 50, b wins over c by its lower index. Skipping c makes
// now - 50 the reference, which rules out b as well and leaves a; skipping a leaves nothing.
TEST_F(FindEarlierRailCarTest, TheLatestEarlierRecordWinsAndEqualTimesGiveTheLowerIndex) {
    const int a = Add("AB  ", "1234", now - 100);
    const int b = Add("AB  ", "1234", now - 50);
    const int c = Add("AB  ", "1234", now - 50);
    Add("AB  ", "1235", now - 10);  // another vehicle
    // The stored initial must keep its padding, since the ID is the four-character initial
    // followed directly by the number.
    EXPECT_EQ(core::TextOf(f->vehicles->GetRailCarData(b).tag.fieldText[0]), "AB  ");
    EXPECT_EQ(GetCarID(*formats, f->diag, f->vehicles->GetRailCarData(b)), "AB  1234");
    EXPECT_EQ(Find("AB  1234"), b);
    EXPECT_EQ(Find("ab  1234"), b) << "the ID searched for is upper-cased";
    EXPECT_EQ(Find("AB1234"), -1) << "the initial keeps its blanks";
    EXPECT_EQ(Find("AB  1234", c), a) << "b is not earlier than c, which has the same time";
    EXPECT_EQ(Find("AB  1234", a), -1);
}

TEST_F(FindEarlierRailCarTest, RecordsUpToThePresentSecondCountAndLaterOnesDoNot) {
    // This record is the newest of its vehicle throughout the test, so each later search also
    // shows that it is passed over.
    Add("UP  ", "7", now + 3600);  // later than now
    EXPECT_EQ(Find("UP  7"), -1);
    const int earlier = Add("UP  ", "7", now - 1);
    EXPECT_EQ(Find("UP  7"), earlier);
    // A record stored in this very second is the vehicle's latest earlier record: a read repeated within
    // the second replaces it instead of storing the vehicle twice.
    const int sameSecond = Add("UP  ", "7", now);
    EXPECT_EQ(Find("UP  7"), sameSecond);
}

TEST_F(FindEarlierRailCarTest, TheSkippedRecordGivesTheReferenceTime) {
    const int oldest = Add("CN  ", "42", 1000);
    const int middle = Add("CN  ", "42", 2000);
    const int newest = Add("CN  ", "42", 3000);
    EXPECT_EQ(Find("CN  42", newest), middle);
    EXPECT_EQ(Find("CN  42", middle), oldest);
    EXPECT_EQ(Find("CN  42", oldest), -1);
    EXPECT_EQ(Find("CN  42"), newest);
}

TEST_F(FindEarlierRailCarTest, TheSwitchLimitsTheSearchToVehiclesOnATrack) {
    // The record off the track is the newer one, so the switch alone decides between the two
    // results.
    const int onTrack = Add("BN  ", "5", now - 300, "T");
    const int offTrack = Add("BN  ", "5", now - 100, "");
    EXPECT_EQ(Find("BN  5", -1, false), offTrack);
    EXPECT_EQ(Find("BN  5", -1, true), onTrack);
}

TEST_F(FindEarlierRailCarTest, DeletedRecordsAndVehiclesWithoutIdentityNeverMatch) {
    const int kept = Add("KMR ", "9", now - 200);
    // The deleted record is newer than the kept one and would win if deletion left it in the
    // search.
    const int deleted = Add("KMR ", "9", now - 100);
    ASSERT_EQ(f->vehicles->DeleteRailCarData(deleted, true), 0);
    EXPECT_EQ(Find("KMR 9"), kept);

    // This record's fields are empty, so a search for an empty ID would hit it if an empty
    // identity could match.
    Add("", "", now - 10, "T", kGroupEndOfTrain);
    Add("XX  ", "1", now - 10, "T", kGroupContainer);
    EXPECT_EQ(Find(""), -1);
    EXPECT_EQ(Find("XX  1"), -1) << "a container has no vehicle ID";
}

// The search compares IDs without building them; it must match exactly the records whose GetCarID is the
// ID, under every edition's identity rules.
TEST_F(FindEarlierRailCarTest, TheSearchMatchesExactlyTheRecordsWhoseGetCarIdIsTheId) {
    struct Case {
        int customerCode;
        int group;
        int kind;
        const char* fields[5];
    };
    // The fields "AB" and "  1234" join to the same characters as "AB  " and "1234" but split
    // elsewhere, which a comparison made field by field could get wrong.
    const std::vector<Case> cases = {
        {1, kGroupRailcar, 0, {"AB  ", "1234", "", "", ""}},    {1, kGroupRailcar, 0, {"AB  ", "12345", "", "", ""}},
        {1, kGroupRailcar, 0, {"AB", "  1234", "", "", ""}},    {1, kGroupLocomotive, 1, {"UP  ", "77", "", "", ""}},
        {1, kGroupEndOfTrain, 0, {"AB  ", "1234", "", "", ""}}, {1, kGroupRailcar, 0, {"", "", "", "", ""}},
        {8, kGroupSite, 5, {"x", "y", "SARA", "z", "0042"}},    {8, kGroupRailcar, 0, {"AB  ", "1234", "", "", ""}},
        {11, kGroupRailcar, 0, {"AB  ", "1234", "", "", ""}},   {11, kGroupLocomotive, 1, {"UP  ", "77", "", "", ""}},
    };
    const std::vector<std::string> ids = {"AB  1234", "AB  12345", "UP  77", "SARA0042", "", "AB"};
    for (const int customerCode : {1, 8, 11}) {
        // Starts each customer code with an empty store, so records of the previous code cannot
        // match; the format table is then rebuilt for this code in place of code 1.
        SetUp();
        formats->BuildTagFormats(customerCode);
        std::vector<int> indexes;
        for (const Case& c : cases) {
            if (c.customerCode != customerCode) continue;
            core::RailVehicleRecord r = TrackStoreFixture::Vehicle("T", now - 10);
            r.tag.valid = 1;
            r.tag.kind = c.kind;
            r.tag.equipmentGroup = c.group;
            for (int i = 0; i < 5; ++i) core::SetText(r.tag.fieldText[i], c.fields[i]);
            indexes.push_back(f->vehicles->AddRailCarData(r, false));
        }
        for (const std::string& id : ids) {
            int expected = -1;
            for (const int index : indexes) {
                if (!id.empty() && GetCarID(*formats, f->diag, f->vehicles->GetRailCarData(index)) == id) {
                    // Keeps the first match: the records share the time now - 10, and for equal
                    // times the search must return the lowest index.
                    expected = expected == -1 ? index : expected;
                }
            }
            EXPECT_EQ(Find(id.c_str()), expected) << "customer code " << customerCode << ", ID \"" << id << "\"";
        }
    }
}

// Every record compared whose kind is no format slot raises the table's Data Trap, as GetCarID does for it.
TEST_F(FindEarlierRailCarTest, EachVehicleOfAKindThatIsNoSlotRaisesTheDataTrap) {
    // The times rise from now - 10 to now - 8, so the third record, index 2 in the empty table, is
    // the latest and the one expected.
    for (int i = 0; i < 3; ++i) {
        core::RailVehicleRecord r = TrackStoreFixture::Vehicle("T", now - 10 + i);
        r.tag.valid = 1;
        r.tag.kind = 45;
        r.tag.equipmentGroup = kGroupRailcar;
        core::SetText(r.tag.fieldText[0], "AB  ");
        core::SetText(r.tag.fieldText[1], "1");
        f->vehicles->AddRailCarData(r, false);
    }
    // Drops whatever storing the records logged, so the three traps counted below come from the
    // search alone, one for each record compared.
    f->ClearLog();
    EXPECT_EQ(Find("AB  1"), 2) << "slot 0 read instead: its first field is the initial";
    EXPECT_EQ(f->TrapTexts(), std::vector<std::string>(3, "Format index error - GetTagFormatData"));
}

// The search traces GetCarID once; the recent functions afterwards are those that a GetCarID call per
// vehicle leaves.
TEST_F(FindEarlierRailCarTest, TheRecentFunctionsAreThoseOfAGetCarIdCallPerVehicle) {
    // The numbers run from 0 to 3 and the search is for 9, so no record matches and all four have
    // to be compared.
    for (int i = 0; i < 4; ++i) Add("CN  ", std::to_string(i).c_str(), now - 100 + i);
    TrackStoreFixture other;
    // Both lists of recent functions start out full with the same names, so an entry pushed out by
    // tracing shows up; the size expected at the end is one below full.
    for (core::Diagnostics* d : {&f->diag, &other.diag}) {
        for (int depth = 0; depth < core::kRecentFunctionCount; ++depth) {
            d->EnterFunction("Caller" + std::to_string(depth));
        }
    }
    EXPECT_EQ(Find("CN  9"), -1);
    for (int i = 0; i < 4; ++i) (void)GetCarID(*formats, other.diag, f->vehicles->GetRailCarData(i));
    EXPECT_EQ(f->diag.RecentFunctions(), other.diag.RecentFunctions());
    EXPECT_EQ(f->diag.RecentFunctions().size(), static_cast<std::size_t>(core::kRecentFunctionCount - 1));
}

// The search keeps an index of the IDs between calls: every way the table changes between two searches
// (a record updated, added, deleted, the whole table loaded) and a format table of another edition must
// show in the next search.
TEST_F(FindEarlierRailCarTest, EachSearchSeesTheTableAsItIsNow) {
    const int a = Add("AB  ", "1", now - 50);
    EXPECT_EQ(Find("AB  1"), a);
    const struct {
        const char* what;
        std::function<void()> change;
        const char* id;
        int expected;  // -2: the record added by the step
    } steps[] = {
        {"the record's ID changed",
         [&] {
             core::RailVehicleRecord r = f->vehicles->GetRailCarData(a);
             core::SetText(r.tag.fieldText[1], "2");
             f->vehicles->UpdateRailCarData(a, r);
         },
         "AB  1", -1},
        {"found under its new ID", [] {}, "AB  2", a},
        {"another record of the ID added", [&] { (void)Add("AB  ", "2", now - 10); }, "AB  2", -2},
        {"that record deleted", [&] { ASSERT_EQ(f->vehicles->DeleteRailCarData(1, true), 0); }, "AB  2", a},
        {"the whole table changed in place",
         [&] { core::SetText(f->vehicles->MutableRailCarTable()[a].tag.fieldText[0], "CD  "); }, "CD  2", a},
        {"the old ID is gone with it", [] {}, "AB  2", -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = f->vehicles->GetRailCarSlotsUsed();
        step.change();
        const int expected = step.expected == -2 ? before : step.expected;
        EXPECT_EQ(Find(step.id), expected);
    }
    // Under the Sara edition a site vehicle's ID comes from fields 2 and 4: the same record, another ID.
    core::RailVehicleRecord site = TrackStoreFixture::Vehicle("T", now - 5);
    site.tag.valid = 1;
    site.tag.kind = 5;
    site.tag.equipmentGroup = kGroupSite;
    for (const auto& [field, text] : {std::pair{0, "x"}, {1, "y"}, {2, "SARA"}, {3, "z"}, {4, "0042"}}) {
        core::SetText(site.tag.fieldText[field], text);
    }
    const int siteIndex = f->vehicles->AddRailCarData(site, false);
    EXPECT_EQ(Find("SARA0042"), -1) << "edition 1: a site vehicle has no ID";
    formats->BuildTagFormats(8);
    EXPECT_EQ(Find("SARA0042"), siteIndex);
    formats->BuildTagFormats(1);
    EXPECT_EQ(Find("SARA0042"), -1);
}

}  // namespace
}  // namespace tags
