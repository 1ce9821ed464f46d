#include "inventory/vehicle_reader_tags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "inventory/inventory.h"
#include "tags/intake.h"
#include "tags/tag_decoder.h"
#include "tags/vehicle_reader_report.h"
#include "tests/inventory/inventory_fixture.h"

namespace inventorytest {
namespace {

// The tags as the vehicle-mounted reader reports them: one line each, handed to the handlers as the link
// hands them (the vehicle rule picks the handler).
struct ReaderFixture : Fixture {
    ReaderFixture() = default;
    explicit ReaderFixture(const core::OptionsRecord& options) : Fixture(options) {}

    // "#", the tag's six-bit text, the read time and aux values.
    static std::string Line(const Bytes& tag, const std::string& aux = "0-0-00-0") {
        std::string line = "#";
        for (const std::uint8_t v : tag) line += static_cast<char>(v + 32);
        return line + "&2025-03-21 09:05:03.000%" + aux + "\r\n";
    }
    // The line handled a few seconds after the previous one.
    void Report(const std::string& line) {
        clock.AdvanceMs(3000);
        core::ReceiveQueueEntry entry{};
        entry.inUse = 1;
        entry.source = 25;
        entry.encoding = 6;
        std::memcpy(entry.data, line.data(), std::min(line.size(), sizeof entry.data - 1));
        core::DecodedTagRecord tag{};
        const int kind = tags::DecodeVehicleReaderReport(Device().Decoder(), Device().Diagnostics(), line, tag);
        ASSERT_NE(kind, -1) << line;
        std::memcpy(tag.rawData, entry.data, sizeof tag.rawData);
        inventory::VehicleReaderTagHandlers& handlers = Inventory().VehicleReaderHandlers();
        if (kind < core::kKindTrackTag && tags::IsVehicleTag(tag, Device().Options().CustomerCode)) {
            handlers.TessaroNewCarTagRead(tag, entry);
        } else {
            handlers.TessaroNewNotCarTagRead(tag, entry);
        }
    }
    Bytes EndOfTrainDevice(int number) const {
        return Encoded(3, {{"Equipment Initial", "ETD"}, {"EOT Number", std::to_string(number)}});
    }
};

TEST(VehicleReaderTags, SameVehicleLineStoredThenMovedToTheEndThenOnlyShown) {
    ReaderFixture f;
    f.Report(ReaderFixture::Line(TrackTagBytes('W', 1, "201")));
    ASSERT_EQ(f.SlotName(0), "201");
    const std::string car = ReaderFixture::Line(f.Railcar("UP", 1));
    f.Report(car);
    f.Report(ReaderFixture::Line(f.Railcar("UP", 2)));
    EXPECT_EQ(f.NumbersOn("201"), (std::vector<std::string>{"1", "2"}));

    f.Report(car);  // the earlier record goes; the vehicle is stored again at the end
    EXPECT_EQ(f.NumbersOn("201"), (std::vector<std::string>{"2", "1"}));
    const std::uint32_t recorded = f.Vehicles().GetRailCarData(f.OnTrack("201").back()).recordTime;
    EXPECT_EQ(recorded, platform::LocalStamp32(f.clock)) << "the time of handling, not the reader's";

    const int stored = f.InUseCount();
    f.Report(car);  // a repeat: only shown again
    EXPECT_EQ(f.InUseCount(), stored);
    EXPECT_EQ(f.NumbersOn("201"), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(f.Vehicles().GetRailCarData(f.OnTrack("201").back()).recordTime, recorded);
}

TEST(VehicleReaderTags, RepeatedLineOfAnotherTagIsStoredOnce) {
    ReaderFixture f;
    const std::string device = ReaderFixture::Line(f.EndOfTrainDevice(77));
    f.Report(device);
    f.Report(device);
    EXPECT_EQ(f.InUseCount(), 1);
    f.Report(ReaderFixture::Line(f.EndOfTrainDevice(78)));
    f.Report(device);
    EXPECT_EQ(f.InUseCount(), 3) << "the same tag after another one is a new read";
    const std::vector<std::string> played = f.sound.Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), std::string(platform::kOtherTagSound)), 4);
}

TEST(VehicleReaderTags, TwoTracksTakeTheVehiclesInTurnAndTheCompassStaysOff) {
    ReaderFixture f;
    f.Report(ReaderFixture::Line(TrackTagBytes('W', 1, "201")));
    f.Report(ReaderFixture::Line(TrackTagBytes('E', 2, "202")));
    ASSERT_TRUE(inventory::TwoTrackMode(f.Active()));
    EXPECT_EQ(f.compassDevice.OpenCount(), 0) << "no compass for the vehicle-mounted reader's tracks";
    f.compassDevice.SetHeading(90);
    for (int n = 1; n <= 4; ++n) f.Report(ReaderFixture::Line(f.Railcar("UP", n)));
    // The second track was started last, so the first vehicle goes to the first track.
    EXPECT_EQ(f.NumbersOn("201"), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(f.NumbersOn("202"), (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(f.compassDevice.ReadCount(), 0);
    EXPECT_TRUE(f.LinesWith("maint log.txt", "Compass Heading").empty());
    for (const int i : f.OnTrack("201")) EXPECT_EQ(f.Vehicles().GetRailCarData(i).heading, -1);
}

TEST(VehicleReaderTags, TrackAndSpotLinesReachTheirHandlers) {
    ReaderFixture f;
    // A line that itself begins with "TRK" starts the track just as a report of the tag's text does.
    std::string text;
    for (const std::uint8_t v : TrackTagBytes('W', 1, "301", 'Y', 'N')) text += static_cast<char>(v + 32);
    f.Report(text + "\r\n");
    EXPECT_EQ(f.SlotName(0), "301");
    EXPECT_EQ(f.LinesWith("tag data.txt", "TRK").size(), 1u);
    f.Report(ReaderFixture::Line(SpotTagBytes("301", "0001")));
    EXPECT_EQ(f.Inventory().GetPendingSpot().pending, 1);
}

}  // namespace
}  // namespace inventorytest
