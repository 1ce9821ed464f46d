#include "devices/compass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/logs/diagnostics.h"
#include "devices/gps_status.h"
#include "platform/data_folder.h"
#include "platform/manual_clock.h"
#include "platform/simulated_compass.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace devices {
namespace {

// Members are built in the order written, so dir, folder, clock and shell have to stay above diag,
// and device and diag above compass.
struct CompassRig {
    testsupport::TempFolder dir;
    platform::DataFolder folder{dir.Path()};
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diag{folder, clock, shell};
    platform::SimulatedCompass device;
    Compass compass{device, diag};

    // The texts of the communication log's compass lines, after "R (Compass) ".
    std::vector<std::string> CompassLines() const {
        std::vector<std::string> lines;
        std::istringstream in(dir.Read("comm log.txt"));
        std::string line;
        const std::string mark = " R (Compass) ";
        while (std::getline(in, line)) {
            // The log ends its lines with "\r\n" and getline removes only the "\n", so the "\r" is
            // taken off here.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t at = line.find(mark);
            if (at != std::string::npos) lines.push_back(line.substr(at + mark.size()));
        }
        return lines;
    }
};

TEST(CompassTest, OnReadOffWriteTheCommunicationLog) {
    CompassRig rig;
    rig.device.SetHeading(271);
    EXPECT_EQ(rig.compass.ReadCompassHeading(), -1) << "a closed compass gives no heading";

    rig.compass.CompassOn();
    EXPECT_EQ(rig.compass.GetCompassReading().compassOpen, 1);
    EXPECT_EQ(rig.compass.ReadCompassHeading(), 271);
    EXPECT_EQ(rig.compass.GetCompassReading().heading, 271);
    rig.device.SetHeading(-1);
    EXPECT_EQ(rig.compass.ReadCompassHeading(), -1);
    EXPECT_EQ(rig.compass.GetCompassReading().heading, -1);
    rig.compass.CompassOff();
    EXPECT_EQ(rig.compass.GetCompassReading().compassOpen, 0);

    // Five calls give five lines: the read before opening, on, two reads and off.
    // GetCompassReading adds none.
    EXPECT_EQ(rig.CompassLines(), (std::vector<std::string>{"No heading", "Compass opened", "Heading = 271 degrees",
                                                            "No heading", "Compass closed"}));
    const std::string log = rig.dir.Read("comm log.txt");
    EXPECT_NE(log.find("03/21/2025 09:05:03 R (Compass) Compass opened\r\n"), std::string::npos) << log;
}

// A device that hands over whatever value it is given, also one no working compass gives: the simulator
// keeps its headings inside the circle, so the program's own check is seen only with a device like this.
class RawValueCompass final : public platform::CompassApi {
  public:
    int value = -1;
    int Open() override { return 1; }
    int Connect(int) override { return 0; }
    int GetCalibratedHeading(int* heading) override {
        *heading = value;
        return 0;
    }
    int Disconnect() override { return 0; }
    int Close(int) override { return 0; }
};

TEST(CompassTest, OnlyAValueInsideTheCircleIsAHeading) {
    testsupport::TempFolder dir;
    platform::DataFolder folder{dir.Path()};
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    core::Diagnostics diag{folder, clock, shell};
    RawValueCompass device;
    Compass compass{device, diag};
    compass.CompassOn();
    const struct {
        int device;
        int heading;
    } cases[] = {{0, 0}, {359, 359}, {360, -1}, {-2, -1}, {720, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        device.value = c.device;
        EXPECT_EQ(compass.ReadCompassHeading(), c.heading);
        EXPECT_EQ(compass.GetCompassReading().heading, c.heading);
    }
}

TEST(CompassTest, OffWhenClosedDoesNotTouchTheDevice) {
    CompassRig rig;
    rig.compass.CompassOff();
    EXPECT_EQ(rig.device.CloseCount(), 0);
    EXPECT_TRUE(rig.CompassLines().empty());
}

TEST(CompassTest, OnIsRepeatedEachTimeItIsAsked) {
    CompassRig rig;
    rig.compass.CompassOn();
    rig.compass.CompassOn();
    // Switching on is not guarded by the open state, so the device is opened again; switching off
    // is, so the second CompassOff neither closes nor logs.
    EXPECT_EQ(rig.device.OpenCount(), 2);
    rig.compass.CompassOff();
    rig.compass.CompassOff();
    EXPECT_EQ(rig.device.CloseCount(), 1);
    EXPECT_EQ(rig.CompassLines(), (std::vector<std::string>{"Compass opened", "Compass opened", "Compass closed"}));
}

TEST(SimulatedCompassTest, SilentForReadsThenTheHeading) {
    platform::SimulatedCompass device;
    device.SetHeading(725);  // taken modulo 360
    EXPECT_EQ(device.Heading(), 5);
    // The nested calls fix the order: Connect needs what Open returns, and Close below needs what
    // Disconnect returns.
    device.Connect(device.Open());
    device.GoSilentFor(2);
    for (int expected : {-1, -1, 5, 5}) {
        int heading = -1;
        device.GetCalibratedHeading(&heading);
        EXPECT_EQ(heading, expected);
    }
    // The two silent reads count as well.
    EXPECT_EQ(device.ReadCount(), 4);
    device.Close(device.Disconnect());
    int heading = -1;
    device.GetCalibratedHeading(&heading);
    EXPECT_EQ(heading, -1);
    EXPECT_FALSE(device.IsOpen());
}

TEST(SimulatedCompassTest, HeadingSetFromAnotherThreadWhileReading) {
    platform::SimulatedCompass device;
    device.Connect(device.Open());
    std::atomic<bool> stop{false};
    // The thread uses device and stop by reference, so it has to be joined before they go out of
    // scope; destroying a std::thread that is still joinable ends the program.
    std::thread setter([&] {
        for (int i = 0; !stop.load(); i = (i + 1) % 360) device.SetHeading(i);
    });
    bool allValid = true;
    for (int n = 0; n < 2000; ++n) {
        int heading = -1;
        device.GetCalibratedHeading(&heading);
        // The heading races with the setter, so no exact value can be expected, only one in the
        // range -1 to 359.
        allValid = allValid && heading >= -1 && heading < 360;
    }
    stop = true;
    setter.join();
    EXPECT_TRUE(allValid);
    EXPECT_EQ(device.ReadCount(), 2000);
}

TEST(GpsStatusTest, StartsWithNothingReceived) {
    const GpsState state;
    const GpsStatus status = state.GetGpsStatus();
    EXPECT_EQ(status.fixStatus, 0);
    EXPECT_EQ(status.receiving, 0);
    EXPECT_FALSE(GpsHasFix(status));
    EXPECT_FALSE(GpsDataCurrent(status, 0)) << "not receiving: never current";
}

TEST(GpsStatusTest, CurrentForThirtySecondsWhileReceiving) {
    GpsStatus status{};
    status.lastUpdate = 1000;
    status.receiving = 0x100;  // only the low byte counts
    EXPECT_FALSE(GpsDataCurrent(status, 1000));
    status.receiving = 1;
    // The limit itself still counts: 1030 is 30 seconds after 1000 and current, 1031 is not.
    EXPECT_TRUE(GpsDataCurrent(status, 1030));
    EXPECT_FALSE(GpsDataCurrent(status, 1031));
    status.fixStatus = 0x302;
    EXPECT_TRUE(GpsHasFix(status));
    // The update is 15 seconds old here. Adding 30 to it in 32 bits would wrap round to 14 and
    // make it look outdated.
    status.lastUpdate = 0xFFFFFFF0u;  // no wrap-around in the comparison
    EXPECT_TRUE(GpsDataCurrent(status, 0xFFFFFFFFu));
}

}  // namespace
}  // namespace devices
