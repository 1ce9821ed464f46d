#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/tables/track_tables.h"
#include "sites/site_edition_codes.h"
#include "sites/site_tables.h"
#include "tests/sites/site_device.h"

namespace {

using sitetest::SiteDevice;

// An index beyond a site table is a Data Trap naming the accessor and gives the first entry.
TEST(SiteTables, AnIndexBeyondATableIsADataTrapAndGivesTheFirstEntry) {
    SiteDevice d(sites::kStationEdition);
    const sites::SiteTables& tables = d.Device().Sites().Tables();
    struct Case {
        const char* trap;
        int index;
        std::function<std::string()> call;
        const char* first;
    };
    const Case cases[] = {
        {"GetDorvikTrackData", 50, [&] { return std::string(core::TextOf(tables.GetDorvikTrackData(50).name)); },
         "RACK0001"},
        {"GetDorvikTrackData", -1, [&] { return std::string(core::TextOf(tables.GetDorvikTrackData(-1).name)); },
         "RACK0001"},
        {"GetBayTrackData", 12, [&] { return std::string(core::TextOf(tables.GetBayTrackData(12).shortName)); },
         "BAY 01"},
        {"GetKMRFuelTrackData", 12, [&] { return std::string(core::TextOf(tables.GetKMRFuelTrackData(12).shortName)); },
         "CRANE 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trap);
        EXPECT_EQ(c.call(), c.first);
        const std::string line = std::string("Data Trap: \"Message index error - ") + c.trap + "\" index 1 = \"" +
                                 std::to_string(c.index) + "\"";
        EXPECT_NE(d.F().dir.Read("maint log.txt").find(line), std::string::npos) << line;
    }
    EXPECT_EQ(std::string(core::TextOf(tables.GetDorvikTrackData(19).name)), "RACK0020");
    EXPECT_EQ(tables.SiteCount(sites::kStationEdition), 20) << "the list ends at the first empty name";
}

// At the first start the station, bay and crane editions make every site value a track of the same index,
// and only those (besides the Phantom track); the valve edition keeps the track table as it is.
TEST(SiteTables, TheSiteEditionsCopyTheirSiteTableIntoTheTracks) {
    struct Case {
        int edition;
        int count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {sites::kStationEdition, 20, "RACK0001", "RACK0020"},
        {sites::kLoadingBayEdition, 12, "BAY 01", "BAY 12"},
        {sites::kFuelCraneEdition, 12, "CRANE 01", "CRANE 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        SiteDevice d(c.edition);
        const core::TrackTables& tracks = d.Store().GetTracks();
        int inUse = 0;
        for (int i = 0; i < core::kTrackCount; ++i) inUse += tracks.GetTrackData(i).inUse == 1 ? 1 : 0;
        EXPECT_EQ(inUse, c.count + 1) << "the site tracks and the Phantom track";
        EXPECT_EQ(tracks.FindTrackIndex(c.first), 0);
        EXPECT_EQ(tracks.FindTrackIndex(c.last), c.count - 1);
        EXPECT_EQ(tracks.FindTrackIndex("Phantom"), core::kTrackCount - 1);
    }
}

}  // namespace
