#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/tables/rail_vehicles.h"
#include "core/tables/serial_numbers.h"
#include "devices/device_set.h"
#include "devices/scanner.h"
#include "platform/sound.h"
#include "sites/site_edition_codes.h"
#include "tests/sites/site_device.h"

namespace {

using sitetest::SiteDevice;

constexpr char kNoFtp[] =
    "The handheld reader is not setup to send information to an FTP server.  Go to the Setup/Communications "
    "Setup/FTP Setup menu item and enter the FTP information.";
constexpr char kNoHost[] =
    "The handheld reader is not setup to send information to the Corvane Program.  Go to the Setup/Corvane TCP/IP "
    "Setup menu item and enter the IP address.";

// Send refuses at the first check that fails, in the order vehicle, site value, gallons, known track,
// destination, with its own text and caption; nothing is written or queued and the entry waits.
TEST(SiteSend, TheChecksRunInOrderAndStopAtTheFirstFailure) {
    struct Case {
        const char* name;
        int edition;
        std::function<void(SiteDevice&)> prepare;
        const char* text;
        const char* caption;
    };
    const auto vehicle = [](SiteDevice& d) { d.Entry().ChooseManualVehicle("UP  ", "1001", 19); };
    const auto unusedTrack = [](SiteDevice& d, int index) {
        core::TrackRecord track = d.Store().GetTracks().GetTrackData(index);
        track.inUse = 0;
        d.Store().GetTracks().UpdateTrackData(index, track, core::Saving::Now);
    };
    const Case cases[] = {
        {"station: nothing chosen", sites::kStationEdition, [](SiteDevice& d) { d.EnableFtp(); },
         "You must enter a car number .", "Send"},
        {"station: a station without a vehicle", sites::kStationEdition,
         [](SiteDevice& d) {
             d.EnableFtp();
             ASSERT_TRUE(d.Entry().ChooseSite(2));
         },
         "You must enter a car number .", "Send"},
        {"station: no station", sites::kStationEdition,
         [&](SiteDevice& d) {
             d.EnableFtp();
             vehicle(d);
         },
         "You must enter a station.", "Send"},
        {"station: its track is gone", sites::kStationEdition,
         [&](SiteDevice& d) {
             d.EnableFtp();
             vehicle(d);
             ASSERT_TRUE(d.Entry().ChooseSite(2));
             unusedTrack(d, 2);
         },
         "Unknown station.", "Send"},
        {"station: no FTP setup", sites::kStationEdition,
         [&](SiteDevice& d) {
             vehicle(d);
             ASSERT_TRUE(d.Entry().ChooseSite(2));
         },
         kNoFtp, "Request Transmission"},
        {"bay: no bay", sites::kLoadingBayEdition,
         [&](SiteDevice& d) {
             d.EnableFtp();
             vehicle(d);
             ASSERT_TRUE(d.Entry().SetGallons("100"));
         },
         "You must enter a loading bay.", "Send"},
        {"bay: no gallons", sites::kLoadingBayEdition,
         [&](SiteDevice& d) {
             d.EnableFtp();
             vehicle(d);
             ASSERT_TRUE(d.Entry().ChooseSite(0));
         },
         "You must enter gallons.", "Send"},
        {"bay: its track is gone", sites::kLoadingBayEdition,
         [&](SiteDevice& d) {
             d.EnableFtp();
             vehicle(d);
             ASSERT_TRUE(d.Entry().ChooseSite(4));
             ASSERT_TRUE(d.Entry().SetGallons("100"));
             unusedTrack(d, 4);
         },
         "Unknown loading bay.", "Send"},
        {"crane: no FTP setup", sites::kFuelCraneEdition,
         [&](SiteDevice& d) {
             vehicle(d);
             ASSERT_TRUE(d.Entry().ChooseSite(1));
             ASSERT_TRUE(d.Entry().SetGallons("250"));
         },
         kNoFtp, "Request Transmission"},
        {"valve: no valve", sites::kValveEdition,
         [&](SiteDevice& d) {
             d.SetHost("127.0.0.1", 5000);
             vehicle(d);
         },
         "You must enter a valve number.", "Send"},
        {"valve: its track is gone", sites::kValveEdition,
         [&](SiteDevice& d) {
             d.SetHost("127.0.0.1", 5000);
             d.AddTrack(3, "V012");
             vehicle(d);
             ASSERT_TRUE(d.Entry().ChooseSite(3));
             unusedTrack(d, 3);
         },
         "Unknown valve number.", "Send"},
        {"valve: no host address", sites::kValveEdition,
         [&](SiteDevice& d) {
             d.SetHost("000.000.000.000", 5000);
             d.AddTrack(3, "V012");
             vehicle(d);
             ASSERT_TRUE(d.Entry().ChooseSite(3));
         },
         kNoHost, "Send"},
        {"valve: a negative host port", sites::kValveEdition,
         [&](SiteDevice& d) {
             d.SetHost("127.0.0.1", -1);
             d.AddTrack(3, "V012");
             vehicle(d);
             ASSERT_TRUE(d.Entry().ChooseSite(3));
         },
         kNoHost, "Send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteDevice d(c.edition);
        c.prepare(d);
        d.F().shell.ClearBoxes();
        EXPECT_EQ(d.Entry().Send(), sites::kWaitingDataEntry);
        const auto boxes = d.F().shell.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(d.QueuedCount(), 0);
        EXPECT_EQ(d.Entry().State().sequenceNumber, 0) << "no number used";
    }
}

// A station entry read by its tags goes out as the station file on the FTP channel: the vehicle stands on the
// station's track, the file names it with the station, the sequence number moves on and the entry shows
// "Sending Message" until the FTP sender reports that very queue entry sent.
TEST(SiteSend, AStationEntryIsWrittenQueuedAndShownSentWhenItsEntryIsSent) {
    SiteDevice d(sites::kStationEdition);
    d.EnableFtp();
    d.ReadRailcar("UP", 1001);
    d.ReadText("STNRACK0003");
    EXPECT_EQ(d.Entry().SiteText(), "RACK0003");
    EXPECT_EQ(d.Entry().VehicleText(), "UP  1001");
    EXPECT_NE(d.F().dir.Read("tag data.txt").find("Station,\"RACK0003\"\r\n"), std::string::npos);
    EXPECT_EQ(d.F().sound.Played(),
              (std::vector<std::string>{std::string(platform::kReadSound), std::string(platform::kOtherTagSound)}));

    ASSERT_EQ(d.Entry().Send(), sites::kSendingMessage);
    const std::string reader(core::TextOf(d.Store().GetSettings().GetSetupRecord().ReaderIdentifier));
    const std::string name = "AEI " + reader + " 0000 210325 0905.txt";
    EXPECT_EQ(d.F().dir.Read(name), "\"03/21/25 09:05\",\"UP  001001\",\"RACK0003\"\r\n");
    const core::OutputMessage queued = d.Store().GetOutputQueue().GetMessageOutQue(d.Entry().State().queueIndex);
    EXPECT_EQ(queued.messageType, core::kMessageFtp);
    EXPECT_EQ(core::TextOf(queued.sourceFileName), name);
    EXPECT_EQ(queued.trackIndex, d.Store().GetTracks().FindTrackIndex("RACK0003"));
    EXPECT_EQ(d.Store().GetVehicles().GetRailCarData(d.Entry().State().vehicleIndex).track, std::string("RACK0003"));
    EXPECT_EQ(d.Entry().State().sequenceNumber, 1);

    const core::MessageTicket ticket = d.Store().GetOutputQueue().TicketOf(d.Entry().State().queueIndex);
    d.Device().Sites().HostMessageSent(ticket);  // not this edition's channel
    d.Device().Sites().FtpMessageSent(core::MessageTicket{ticket.index, ticket.serial + 1});  // another message
    EXPECT_EQ(d.Entry().State().status, sites::kSendingMessage);
    d.Device().Sites().FtpMessageSent(ticket);
    EXPECT_EQ(d.Entry().State().status, sites::kMessageSent);
}

// A worker already at work may take, upload and remove the new entry before Send has noted which message it
// waits for: the delivery still ends the wait. The next ticket serial is learnt from a message added and
// removed just before.
TEST(SiteSend, ADeliveryToldBeforeSendHasNotedItsTicketStillShowsTheMessageSent) {
    SiteDevice d(sites::kStationEdition);
    d.EnableFtp();
    d.ReadRailcar("UP", 1001);
    d.ReadText("STNRACK0003");
    core::OutputQueue& queue = d.Store().GetOutputQueue();
    const std::optional<core::MessageTicket> probe = queue.AddOutMessageWithTicket(core::EmptyOutputMessage());
    ASSERT_TRUE(probe.has_value());
    queue.RemoveOutMessage(probe->index);
    d.Device().Sites().FtpMessageSent(core::MessageTicket{probe->index, probe->serial + 1});

    EXPECT_EQ(d.Entry().Send(), sites::kSendingMessage);
    EXPECT_EQ(d.Entry().State().status, sites::kMessageSent);
    EXPECT_EQ(queue.TicketOf(d.Entry().State().queueIndex).serial, probe->serial + 1) << "the serial guessed";
}

// The sequence number 9999 is used once more, the next send uses 0, and the number is kept in the settings.
TEST(SiteSend, TheSequenceNumberWrapsAfter9999AndIsKeptWithTheSettings) {
    SiteDevice d(sites::kLoadingBayEdition);
    d.EnableFtp();
    core::SetupRecord setup = d.Store().GetSettings().GetSetupRecord();
    setup.SiteSequenceNumber = 9999;
    d.Store().GetSettings().UpdateSetupRecord(setup);
    struct Step {
        std::string name;
        int stored;  // the number kept in the settings after the send
    };
    const Step steps[] = {{"AEI TEXT 9999 210325 0905.txt", 0}, {"AEI TEXT 0000 210325 0905.txt", 1}};
    for (const Step& step : steps) {
        const std::string& name = step.name;
        SCOPED_TRACE(name);
        d.F().shell.QueueAnswer(platform::BoxResult::Yes);  // the second entry replaces the unsent first
        ASSERT_TRUE(d.Entry().MayStartNewEntry());
        d.Entry().ChooseManualVehicle("UP  ", "1001", 19);
        ASSERT_TRUE(d.Entry().ChooseSite(4));
        ASSERT_TRUE(d.Entry().SetGallons("1500"));
        ASSERT_EQ(d.Entry().Send(), sites::kSendingMessage);
        EXPECT_EQ(d.F().dir.Read(name), "\"05\",\"UP   001001\",\"001500\"\r\n");
        EXPECT_EQ(d.Store().GetSettings().GetSetupRecord().SiteSequenceNumber, step.stored);
    }
}

// While an entry is unsent a new vehicle asks first: No keeps the first vehicle and the entry; Yes clears
// the entry without deleting the first vehicle, which stays on the station's track.
TEST(SiteGuard, ANewVehicleWhileSendingAsksAndNoKeepsTheFirst) {
    struct Case {
        platform::BoxResult answer;
        const char* chosen;
        sites::EntryStatus status;
    };
    const Case cases[] = {
        {platform::BoxResult::No, "UP  1001", sites::kSendingMessage},
        {platform::BoxResult::Yes, "UP  1002", sites::kWaitingDataEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        SiteDevice d(sites::kStationEdition);
        d.EnableFtp();
        d.ReadRailcar("UP", 1001);
        d.ReadText("STNRACK0001");
        ASSERT_EQ(d.Entry().Send(), sites::kSendingMessage);
        const int first = d.Entry().State().vehicleIndex;
        d.F().shell.ClearBoxes();
        d.F().shell.QueueAnswer(c.answer);
        d.ReadRailcar("UP", 1002);
        const auto boxes = d.F().shell.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  "The information on the railcar has not been sent.  Do you want to enter new railcar information?");
        EXPECT_EQ(boxes[0].caption, "Data Entry");
        EXPECT_EQ(d.Entry().VehicleText(), c.chosen);
        EXPECT_EQ(d.Entry().State().status, c.status);
        EXPECT_EQ(d.Store().GetVehicles().GetRailCarData(first).inUse, 1) << "the sent vehicle stays";
    }
}

// The Clear button deletes the vehicle read for the entry; a sent entry is cleared silently by the next one.
TEST(SiteGuard, ClearDeletesTheChosenVehicleAndASentEntryMakesWayWithoutAQuestion) {
    SiteDevice d(sites::kStationEdition);
    d.ReadRailcar("UP", 1001);
    const int read = d.Entry().State().vehicleIndex;
    ASSERT_GE(read, 0);
    d.Entry().Clear(true);
    EXPECT_EQ(d.Store().GetVehicles().GetRailCarData(read).inUse, 0);
    EXPECT_EQ(d.Entry().VehicleText(), "None");

    d.EnableFtp();
    d.ReadRailcar("UP", 1002);
    d.ReadText("STNRACK0001");
    ASSERT_EQ(d.Entry().Send(), sites::kSendingMessage);
    d.Device().Sites().FtpMessageSent(d.Store().GetOutputQueue().TicketOf(d.Entry().State().queueIndex));
    d.F().shell.ClearBoxes();
    d.ReadRailcar("UP", 1003);
    EXPECT_TRUE(d.F().shell.Boxes().empty());
    EXPECT_EQ(d.Entry().VehicleText(), "UP  1003");
    EXPECT_EQ(d.Entry().SiteText(), "") << "the new entry starts without a station";
    EXPECT_EQ(d.Entry().State().status, sites::kWaitingDataEntry);
}

// Rereading a vehicle replaces its earlier record, and a vehicle on no track gives way to the next one read.
TEST(SiteTags, AVehicleReadAgainReplacesItsRecordAndAnUnplacedOneGivesWay) {
    SiteDevice d(sites::kStationEdition);
    d.ReadRailcar("UP", 1001);
    const int first = d.Entry().State().vehicleIndex;
    d.ReadRailcar("UP", 1002);
    EXPECT_EQ(d.Store().GetVehicles().GetRailCarData(first).inUse == 1 &&
                  d.Store().GetVehicles().GetRailCarData(first).tag.fieldText[1] == std::string("1001"),
              false)
        << "the unplaced first vehicle is gone";
    d.ReadRailcar("UP", 1002);
    int copies = 0;
    for (const core::RailVehicleRecord& r : d.Store().GetVehicles().RailCarTable()) {
        copies += r.inUse == 1 && r.tag.fieldText[1] == std::string("1002") ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(d.Entry().VehicleText(), "UP  1002");
}

// A label scanned for an entry's vehicle is one of its serial numbers; after Clear has deleted that vehicle,
// the next vehicle takes its record without them, and the valve edition's EDI text carries none.
TEST(SiteTags, TheNextVehicleAfterAClearHasNoneOfTheDeletedOnesSerialNumbers) {
    struct Case {
        const char* what;
        int edition;
        bool byHand;
    };
    const Case cases[] = {
        {"station, the next vehicle read", sites::kStationEdition, false},
        {"loading bay, the next vehicle typed", sites::kLoadingBayEdition, true},
        {"valve, the next vehicle read and sent", sites::kValveEdition, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiteDevice d(c.edition);
        d.ReadRailcar("UP", 1001);
        const int deleted = d.Entry().State().vehicleIndex;
        ASSERT_GE(deleted, 0);
        d.Device().Devices().BarcodeScanner().NewBarcodeRead("SERIAL-OF-1001");
        ASSERT_EQ(d.Store().GetSerialNumbers().FindDuplicateSerialNumberData(deleted, "SERIAL-OF-1001"), 0);
        d.Entry().Clear(true);

        if (c.byHand) {
            d.Entry().ChooseManualVehicle("UP  ", "1002", 19);
        } else {
            d.ReadRailcar("UP", 1002);
        }
        const int next = d.Entry().State().vehicleIndex;
        ASSERT_EQ(next, deleted) << "the next vehicle takes the freed record";
        EXPECT_EQ(d.Store().GetSerialNumbers().AreThereSerialNumbers(next), 0);
        if (c.edition != sites::kValveEdition) continue;

        d.SetHost("127.0.0.1", 4100);
        d.AddTrack(3, "V012");
        d.ReadText("VLVV012");
        ASSERT_EQ(d.Entry().Send(), sites::kSendingMessage);
        const std::string reader(core::TextOf(d.Store().GetSettings().GetSetupRecord().ReaderIdentifier));
        const std::string edi = d.F().dir.Read("KVT TEXT EDI " + reader + " 0000.txt");
        EXPECT_NE(edi.find("RAIL1,"), std::string::npos) << edi;
        EXPECT_EQ(edi.find("RAIL4,"), std::string::npos) << edi;
    }
}

// A station tag that names no station changes nothing and shows its text; the same holds for a valve tag
// naming no track.
TEST(SiteTags, ATagNamingNoSiteValueShowsItsTextAndChangesNothing) {
    struct Case {
        int edition;
        const char* tag;
    };
    const Case cases[] = {{sites::kStationEdition, "STNNOSUCH01"}, {sites::kValveEdition, "VLVV999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        SiteDevice d(c.edition);
        d.AddTrack(3, "V012");
        d.ReadText(c.tag);
        EXPECT_EQ(d.Entry().LastTagText(), c.tag);
        EXPECT_EQ(d.Entry().State().siteIndex, -1);
        EXPECT_EQ(d.F().sound.Played(), std::vector<std::string>{std::string(platform::kOtherTagSound)});
        EXPECT_EQ(d.F().dir.Read("tag data.txt").find("Valve,"), std::string::npos);
        d.ReadText(c.edition == sites::kValveEdition ? "VLVV012" : "STNRACK0002");
        EXPECT_EQ(d.Entry().SiteText(), c.edition == sites::kValveEdition ? "V012" : "RACK0002");
    }
}

// The valve edition's entry goes over the host link as the EDI text of the valve's track, and only the host
// link's acknowledgement shows it sent.
TEST(SiteSend, AValveEntryIsQueuedForTheHostAndShownSentOnItsAcknowledgement) {
    SiteDevice d(sites::kValveEdition);
    d.SetHost("127.0.0.1", 5000);
    d.AddTrack(3, "V012");
    d.ReadRailcar("UP", 1001);
    d.ReadText("VLVV012");
    ASSERT_EQ(d.Entry().Send(), sites::kSendingMessage);
    const std::string reader(core::TextOf(d.Store().GetSettings().GetSetupRecord().ReaderIdentifier));
    const std::string file = d.F().dir.Read("KVT TEXT EDI " + reader + " 0000.txt");
    EXPECT_TRUE(file.starts_with("START,")) << file;
    EXPECT_NE(file.find("\"UP  \",\"001001\""), std::string::npos) << file;
    const core::OutputMessage queued = d.Store().GetOutputQueue().GetMessageOutQue(d.Entry().State().queueIndex);
    EXPECT_EQ(queued.messageType, core::kMessageHostFile);
    const core::MessageTicket ticket = d.Store().GetOutputQueue().TicketOf(d.Entry().State().queueIndex);
    d.Device().Sites().FtpMessageSent(ticket);
    EXPECT_EQ(d.Entry().State().status, sites::kSendingMessage);
    d.Device().Sites().HostMessageSent(ticket);
    EXPECT_EQ(d.Entry().State().status, sites::kMessageSent);
}

}  // namespace

namespace {

// A scanned bay number chooses that bay in the loading-bay edition only, and only from 1 to 12.
TEST(SiteTags, AScannedBayNumberChoosesTheBay) {
    struct Case {
        int edition;
        int bay;
        const char* site;
    };
    const Case cases[] = {
        {sites::kLoadingBayEdition, 5, "BAY 05"}, {sites::kLoadingBayEdition, 12, "BAY 12"},
        {sites::kLoadingBayEdition, 13, ""},      {sites::kLoadingBayEdition, 0, ""},
        {sites::kFuelCraneEdition, 5, ""},        {sites::kStationEdition, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.edition) + " bay " + std::to_string(c.bay));
        SiteDevice d(c.edition);
        d.Entry().ScannedBayNumber(c.bay);
        EXPECT_EQ(d.Entry().SiteText(), c.site);
    }
}

}  // namespace
