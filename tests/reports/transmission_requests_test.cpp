#include "reports/transmission_requests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "reports/report_file_names.h"
#include "tests/reports/report_fixture.h"

namespace {

using reports::AfterSending;
using reports::Confirmation;
using reports::Owner;
using reporttest::Expected;
using reporttest::ReportFixture;
using reporttest::VehicleSpec;

// Everything starts off, so a case names just the flags it turns on. The cases use designated
// initialisers, which must follow the order of declaration; a moved field would stop them from
// compiling.
struct Flags {
    bool t94 = false;
    bool edi = false;
    bool sheet = false;
    bool email = false;
    bool ftp = false;
    bool maker = false;
    bool host = false;
    bool deleteAfter = false;
    bool autoSend = false;
};

void SetFlags(ReportFixture& f, int track, const Flags& flags) {
    // The record is read first so that other fields, such as aemSite, survive. The nine flags are
    // all overwritten, so a second call does not add to the first.
    core::TrackRecord t = f.Track(track);
    t.sendT94 = flags.t94;
    t.sendEdiText = flags.edi;
    t.sendExcelText = flags.sheet;
    t.sendEmail = flags.email;
    t.sendFtp = flags.ftp;
    t.sendMakerFtp = flags.maker;
    t.sendHost = flags.host;
    t.deleteAfterSending = flags.deleteAfter;
    t.autoSend = flags.autoSend;
    f.PutTrack(track, t);
}

void SetSequence(ReportFixture& f, int track, int sequence) {
    core::TrackStatusRecord s = f.Status(track);
    s.fileSequence = sequence;
    f.PutStatus(track, s);
}

// The array reference accepts just fields of this one size, so the length reaches TextOf with the
// field.
std::string Text(const char (&field)[core::kMessageFileNameSize]) { return std::string(core::TextOf(field)); }

std::vector<std::string> BoxTexts(const ReportFixture& f) {
    std::vector<std::string> texts;
    for (const auto& box : f.store->shell.Boxes()) texts.push_back(box.text);
    return texts;
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    // The search goes on one character after each hit, so overlapping matches count too: aa is
    // found twice in aaa.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Fills the output queue with 200 host test entries.
void FillQueue(ReportFixture& f) {
    for (int i = 0; i < core::kOutputQueueSize; ++i) {
        core::OutputMessage m = core::EmptyOutputMessage();
        m.messageType = core::kMessageHostTest;
        // A failed ASSERT in a helper leaves only the helper, not the test that called it.
        ASSERT_GE(f.queue->AddOutMessage(m), 0);
    }
}

constexpr const char* kFtpNotSetUp =
    "The handheld reader is not setup to send information to an FTP server.  Go to the Setup/FTP Setup menu item "
    "and enter the FTP information.";

// ---- sequence numbers, names and counters ----

TEST(SendTrackInventory, SequenceWrapsBetweenTheT94AndTheEdiFile) {
    ReportFixture f;
    f.EnableEmail();
    f.DefineTrack(0, "301");
    SetFlags(f, 0, Flags{.t94 = true, .edi = true, .email = true});
    SetSequence(f, 0, 9999);

    ASSERT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, AfterSending::MayDeleteVehicles).ok());
    EXPECT_TRUE(f.Exists("KVT T94 301 9999.txt"));
    EXPECT_TRUE(f.Exists("KVT TEXT EDI 301 0000.txt"));
    EXPECT_EQ(f.Status(0).fileSequence, 0);
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(Text(entries[0].fileToSend), "KVT T94 301 9999.txt");
    EXPECT_EQ(Text(entries[1].fileToSend), "KVT TEXT EDI 301 0000.txt");
}

TEST(SendTrackInventory, FirstFileTakesTheSequenceAndEveryFurtherOneTheNext) {
    ReportFixture f;
    f.EnableEmail();
    f.DefineTrack(0, "301");
    SetFlags(f, 0, Flags{.t94 = true, .edi = true, .sheet = true, .email = true});
    SetSequence(f, 0, 5);
    core::TrackStatusRecord s = f.Status(0);
    s.t94Counter = 9999;
    s.textCounter = 41;
    f.PutStatus(0, s);

    ASSERT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, AfterSending::MayDeleteVehicles).ok());
    EXPECT_TRUE(f.Exists("KVT T94 301 0005.txt"));
    EXPECT_TRUE(f.Exists("KVT TEXT EDI 301 0006.txt"));
    EXPECT_TRUE(f.Exists("KVT TEXT 301 0006.txt"));
    const core::TrackStatusRecord after = f.Status(0);
    EXPECT_EQ(after.fileSequence, 6);
    EXPECT_EQ(after.t94Counter, 0);    // wrapped after the T94 file
    EXPECT_EQ(after.textCounter, 43);  // once for the EDI file, once for the spreadsheet
    // The EDI text was written with the counter as it was before its own advance.
    EXPECT_NE(f.File("KVT TEXT EDI 301 0006.txt").find("START,\"0001\",\"03/05/2024 14:07:09\",\"0041\""),
              std::string::npos);
    // The T94 file printed the T94 counter before it wrapped.
    EXPECT_EQ(f.File("KVT T94 301 0005.txt").substr(36, 4), "9999");
}

TEST(SendTrackInventory, StampedNamesCarryTheDateAndTime) {
    core::OptionsRecord options = core::DefaultOptionsRecord();
    options.StampFileNames = 1;
    ReportFixture f(options);
    f.DefineTrack(0, "Yard 3/A");
    SetFlags(f, 0, Flags{.t94 = true, .edi = true});
    SetSequence(f, 0, 12);

    ASSERT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, AfterSending::MayDeleteVehicles).ok());
    EXPECT_TRUE(f.Exists("KVT T94 Yard 3A 0012 030524 140709.txt"));
    EXPECT_TRUE(f.Exists("KVT TEXT EDI Yard 3A 0013 030524 140709.txt"));
}

TEST(SendTrackInventory, WhichFilesAndEntriesTheFlagsChoose) {
    struct Case {
        const char* name;
        Flags flags;
        std::vector<std::string> files;
        // type, fileToSend, sourceFileName, server (FTP) or kind (e-mail)
        std::vector<std::tuple<int, std::string, std::string, int>> entries;
    };
    const Case cases[] = {
        {"maker's FTP only: a T94 file although its format is off",
         Flags{.maker = true},
         {"KVT T94 301 0000.txt"},
         {{5, "FTP KVT T94 301 0000.txt", "KVT T94 301 0000.txt", 1}}},
        {"host link only: an EDI text file",
         Flags{.host = true},
         {"KVT TEXT EDI 301 0000.txt"},
         {{6, "KVT TEXT EDI 301 0000.txt", "KVT TEXT EDI 301 0000.txt", 0}}},
        {"two FTP setups, T94 and EDI: two files times two servers",
         Flags{.t94 = true, .edi = true, .ftp = true},
         {"KVT T94 301 0000.txt", "KVT TEXT EDI 301 0001.txt"},
         {{4, "FTP KVT T94 301 0000.txt", "KVT T94 301 0000.txt", 0},
          {4, "FTP KVT T94 301 0000.txt", "KVT T94 301 0000.txt", 2},
          {4, "FTP KVT TEXT EDI 301 0001.txt", "KVT TEXT EDI 301 0001.txt", 0},
          {4, "FTP KVT TEXT EDI 301 0001.txt", "KVT TEXT EDI 301 0001.txt", 2}}},
        {"every way: maker's FTP, FTP, e-mail, host, in that order",
         Flags{.edi = true, .email = true, .ftp = true, .maker = true, .host = true},
         {"KVT T94 301 0000.txt", "KVT TEXT EDI 301 0001.txt"},
         {{5, "FTP KVT T94 301 0000.txt", "KVT T94 301 0000.txt", 1},
          {4, "FTP KVT TEXT EDI 301 0001.txt", "KVT TEXT EDI 301 0001.txt", 0},
          {4, "FTP KVT TEXT EDI 301 0001.txt", "KVT TEXT EDI 301 0001.txt", 2},
          {3, "KVT TEXT EDI 301 0001.txt", "KVT TEXT EDI 301 0001.txt", 0},
          {6, "KVT TEXT EDI 301 0001.txt", "KVT TEXT EDI 301 0001.txt", 0}}},
        {"spreadsheet by e-mail",
         Flags{.sheet = true, .email = true},
         {"KVT TEXT 301 0000.txt"},
         {{3, "KVT TEXT 301 0000.txt", "KVT TEXT 301 0000.txt", 0}}},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        f.EnableFtp(0);
        f.EnableFtp(2, "ftp2.example.test");
        f.EnableEmail();
        f.EnableHost();
        f.DefineTrack(0, "301");
        f.AddVehicle("301", VehicleSpec{});
        SetFlags(f, 0, c.flags);

        ASSERT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, AfterSending::MayDeleteVehicles).ok()) << c.name;
        for (const std::string& file : c.files) EXPECT_TRUE(f.Exists(file)) << c.name << ": " << file;
        int reportFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(f.store->dir.Path())) {
            if (entry.path().filename().string().rfind("KVT ", 0) == 0) ++reportFiles;
        }
        EXPECT_EQ(reportFiles, static_cast<int>(c.files.size())) << c.name;

        const auto entries = f.Entries();
        ASSERT_EQ(entries.size(), c.entries.size()) << c.name;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& [type, fileToSend, source, number] = c.entries[i];
            EXPECT_EQ(entries[i].messageType, type) << c.name << " #" << i;
            EXPECT_EQ(Text(entries[i].fileToSend), fileToSend) << c.name << " #" << i;
            EXPECT_EQ(Text(entries[i].sourceFileName), source) << c.name << " #" << i;
            EXPECT_EQ(entries[i].trackIndex, 0) << c.name << " #" << i;
            EXPECT_EQ(entries[i].messageNumber, -1) << c.name << " #" << i;
            EXPECT_EQ(entries[i].creationTime, reporttest::Stamp(platform::LocalTime{2024, 3, 5, 14, 7, 9}));
            if (type == 4 || type == 5) {
                EXPECT_EQ(entries[i].ftpServerNumber, number) << c.name << " #" << i;
                // Mode 2 for the maker's server and for a track that sends T94 files.
                EXPECT_EQ(entries[i].transferMode, type == 5 || c.flags.t94 ? 2 : 1) << c.name << " #" << i;
                EXPECT_EQ(f.File(fileToSend), f.File(source)) << c.name << ": the FTP copy";
            }
            if (type == 3) {
                EXPECT_EQ(entries[i].emailKind, number) << c.name;
                EXPECT_EQ(Text(entries[i].bodyFile), f.store->dir.File("BODY TEXT 301 0001.txt")) << c.name;
            }
        }
    }
}

TEST(SendTrackInventory, PendingCountRisesByTheWaysOfSending) {
    ReportFixture f;
    f.EnableFtp(0);
    f.EnableEmail();
    f.EnableHost();
    f.DefineTrack(0, "301");
    SetFlags(f, 0, Flags{.edi = true, .email = true, .ftp = true, .host = true});
    core::TrackStatusRecord s = f.Status(0);
    s.pendingCount = 2;
    f.PutStatus(0, s);

    ASSERT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, AfterSending::MayDeleteVehicles).ok());
    EXPECT_EQ(f.Status(0).pendingCount, 5);
}

TEST(SendTrackInventory, DeleteAfterSendingOnlyWhenAllowedAndEveryRequestQueued) {
    struct Case {
        const char* name;
        bool emailSetUp;
        AfterSending afterSending;
        bool deleteFlag;
        bool deleted;
    };
    const Case cases[] = {
        {"all queued", true, AfterSending::MayDeleteVehicles, true, true},
        {"deletion not allowed", true, AfterSending::KeepVehicles, true, false},
        {"flag off", true, AfterSending::MayDeleteVehicles, false, false},
        {"e-mail refused", false, AfterSending::MayDeleteVehicles, true, false},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        f.EnableFtp(0);
        if (c.emailSetUp) f.EnableEmail();
        f.DefineTrack(0, "301");
        f.AddVehicle("301", VehicleSpec{});
        f.AddVehicle("301", VehicleSpec{});
        SetFlags(f, 0, Flags{.t94 = true, .email = true, .ftp = true, .deleteAfter = c.deleteFlag});

        ASSERT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, c.afterSending).ok()) << c.name;
        EXPECT_EQ(f.Status(0).firstVehicle == -1, c.deleted) << c.name;
        EXPECT_EQ(f.store->vehicles->GetTrackCarCount(0), c.deleted ? 0 : 2) << c.name;
    }
}

TEST(SendTrackInventory, FullQueueLogsEachRefusedRequestAndKeepsTheVehicles) {
    ReportFixture f;
    f.EnableFtp(0);
    f.EnableEmail();
    f.DefineTrack(0, "301");
    f.AddVehicle("301", VehicleSpec{});
    SetFlags(f, 0, Flags{.t94 = true, .email = true, .ftp = true, .deleteAfter = true});
    FillQueue(f);

    ASSERT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, AfterSending::MayDeleteVehicles).ok());
    EXPECT_EQ(CountOf(f.MaintLog(), "Message output queue is full"), 2);
    EXPECT_EQ(f.store->vehicles->GetTrackCarCount(0), 1);
    EXPECT_EQ(f.queue->GetOutMessageCount(), core::kOutputQueueSize);
}

TEST(SendTrackInventory, WriterFailureStopsBeforeAnythingIsQueued) {
    ReportFixture f;
    f.EnableEmail();
    f.DefineTrack(0, "301");
    SetFlags(f, 0, Flags{.t94 = true, .edi = true, .email = true});
    SetSequence(f, 0, 7);
    // The EDI file's name is taken by a folder: the T94 file is written, the EDI text is not.
    std::filesystem::create_directories(f.store->dir.Path() / "KVT TEXT EDI 301 0008.txt" / "inside");

    EXPECT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, AfterSending::MayDeleteVehicles).IsIoError());
    EXPECT_TRUE(f.Exists("KVT T94 301 0007.txt"));
    EXPECT_TRUE(f.Entries().empty());
    EXPECT_EQ(f.Status(0).t94Counter, 1);
    EXPECT_EQ(f.Status(0).textCounter, 0);
    EXPECT_EQ(f.Status(0).pendingCount, 0);
    EXPECT_NE(f.MaintLog().find("Could not open text file \"KVT TEXT EDI 301 0008.txt\" for track \"301\""),
              std::string::npos);
}

TEST(SendTrackInventory, TrackNameFromATagNeverLeavesTheDataFolder) {
    ReportFixture f;
    f.EnableEmail();
    f.DefineTrack(0, "../../x/");
    f.AddVehicle("../../x/", VehicleSpec{});
    SetFlags(f, 0, Flags{.t94 = true, .email = true});
    const std::filesystem::path parent = f.store->dir.Path().parent_path();

    ASSERT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, AfterSending::MayDeleteVehicles).ok());
    EXPECT_TRUE(f.Exists("KVT T94 x 0000.txt"));
    // The body file is named from the filtered track part too.
    EXPECT_TRUE(f.Exists("BODY TEXT x 0001.txt"));
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Text(entries[0].bodyFile), f.store->dir.File("BODY TEXT x 0001.txt"));
    for (const auto& entry : std::filesystem::directory_iterator(parent)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("BODY TEXT"), std::string::npos) << name;
        EXPECT_EQ(name.find("KVT"), std::string::npos) << name;
    }
    // The body text itself keeps the track's own name.
    EXPECT_NE(f.File("BODY TEXT x 0001.txt").find("on track ../../x/ from"), std::string::npos);
}

TEST(SendTrackInventory, SiteEditionQueuesTheT94FileForItsSiteServer) {
    ReportFixture f(ReportFixture::Code(9));
    f.EnableFtp(0);
    f.EnableFtp(1, "site.example.test");
    f.DefineTrack(0, "1");
    core::TrackRecord t = f.Track(0);
    core::SetText(t.aemSite, "DUNRO01");
    f.PutTrack(0, t);
    f.AddVehicle("1", VehicleSpec{});
    SetFlags(f, 0, Flags{.t94 = true, .ftp = true});

    ASSERT_TRUE(f.requests->SendTrackInventory(Owner::None, 0, AfterSending::MayDeleteVehicles).ok());
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].messageType, core::kMessageFtpSite);
    EXPECT_EQ(entries[0].ftpServerNumber, 1);
    EXPECT_EQ(entries[0].transferMode, 2);
    // The user's FTP request skips setup 1, which belongs to the site files.
    EXPECT_EQ(entries[1].messageType, core::kMessageFtp);
    EXPECT_EQ(entries[1].ftpServerNumber, 0);
    // Customer code 9 T94 reports have no track record.
    EXPECT_EQ(f.File("KVT T94 1 0000.txt").find("TRK"), std::string::npos);
}

// A site edition track as it comes set up: T94 by FTP, deleted after sending, sent automatically. When the
// site server is the only FTP server, the site upload is the FTP send of the T94 file; a file that goes
// nowhere is still refused and keeps the vehicles.
TEST(SendTrackInventory, SiteUploadIsTheFtpSendOfTheSiteEditionsT94File) {
    struct Case {
        const char* name;
        const char* aemSite;
        bool siteServer;
        bool edi;  // the EDI file by FTP too: it has no server to go to
        std::vector<int> types;
        bool deleted;
    };
    const Case cases[] = {
        {"site track", "DUNRO01", true, false, {core::kMessageFtpSite}, true},
        {"site track with an EDI file", "DUNRO01", true, true, {core::kMessageFtpSite}, false},
        {"track of no site", "", true, false, {}, false},
        {"site server not set up", "DUNRO01", false, false, {}, false},
    };
    for (const Case& c : cases) {
        for (const Owner owner : {Owner::Window, Owner::None}) {
            SCOPED_TRACE(std::string(c.name) + (owner == Owner::Window ? ", window" : ", no window"));
            ReportFixture f(ReportFixture::Code(9));
            if (c.siteServer) f.EnableFtp(1, "site.example.test");
            f.DefineTrack(0, "1");
            core::TrackRecord t = f.Track(0);
            core::SetText(t.aemSite, c.aemSite);
            f.PutTrack(0, t);
            f.AddVehicle("1", VehicleSpec{});
            f.AddVehicle("1", VehicleSpec{});
            SetFlags(f, 0, Flags{.t94 = true, .edi = c.edi, .ftp = true, .deleteAfter = true, .autoSend = true});

            ASSERT_TRUE(f.requests->SendTrackInventory(owner, 0, AfterSending::MayDeleteVehicles).ok());
            std::vector<int> types;
            for (const auto& entry : f.Entries()) types.push_back(entry.messageType);
            EXPECT_EQ(types, c.types);
            EXPECT_EQ(f.store->vehicles->GetTrackCarCount(0), c.deleted ? 0 : 2);
            const std::vector<std::string> boxes = BoxTexts(f);
            if (c.deleted || owner == Owner::None) {
                EXPECT_TRUE(boxes.empty());
            } else {
                ASSERT_FALSE(boxes.empty());
                EXPECT_EQ(boxes.back(), kFtpNotSetUp);
            }
        }
    }
}

TEST(SendTrackInventory, BadTrackIndexIsADataTrap) {
    ReportFixture f;
    EXPECT_TRUE(f.requests->SendTrackInventory(Owner::None, 100, AfterSending::MayDeleteVehicles).IsInvalidArgument());
    EXPECT_EQ(f.store->TrapTexts(), std::vector<std::string>{"Track index error - SendTrackInventory"});
    EXPECT_TRUE(f.Entries().empty());
}

// ---- the channel requests ----

TEST(ChannelRequests, RefusedWhenTheChannelIsNotSetUp) {
    struct Case {
        const char* name;
        std::function<void(ReportFixture&)> setup;
        std::function<int(ReportFixture&, Owner)> request;
        const char* box;
    };
    const char* hostBox =
        "The handheld reader is not setup to send information to the Corvane Program.  Go to the Setup/Corvane "
        "TCP/IP Setup menu item and enter the IP address.";
    const char* replyBox =
        "The handheld reader is not setup to send information via email.  Go to the Setup/Email Setup menu item "
        "and enter an email reply address.";
    const char* recipientBox =
        "The handheld reader is not setup to send information via email.  Please enter an email address to send "
        "to.";
    auto host = [](ReportFixture& f, Owner o) { return f.requests->RequestHostTransmission(o, 6, 0, "r.txt"); };
    auto ftp = [](ReportFixture& f, Owner o) {
        return f.requests->RequestFtpTransmission(o, 4, 0, "r.txt", Confirmation::Box);
    };
    auto email = [](ReportFixture& f, Owner o) {
        return f.requests->RequestEmailTransmission(o, 3, 0, 0, "r.txt", Confirmation::Box);
    };
    const Case cases[] = {
        {"host address empty",
         [](ReportFixture& f) {
             core::HostSetupRecord h = f.store->settings->GetHostSetupData();
             core::SetText(h.serverIpAddress, "");
             f.store->settings->UpdateHostSetupData(h);
         },
         host, hostBox},
        {"host address of zeros (the default)", [](ReportFixture&) {}, host, hostBox},
        {"host port negative",
         [](ReportFixture& f) {
             f.EnableHost();
             core::HostSetupRecord h = f.store->settings->GetHostSetupData();
             h.serverPort = -1;
             f.store->settings->UpdateHostSetupData(h);
         },
         host, hostBox},
        {"FTP setup named but not enabled",
         [](ReportFixture& f) {
             f.EnableFtp(0);
             core::FtpSetupRecord s = f.store->settings->GetFTPSetupData(0);
             s.enabled = 0;
             f.store->settings->UpdateFTPSetupData(0, s);
         },
         ftp, kFtpNotSetUp},
        {"FTP setup enabled without server or address",
         [](ReportFixture& f) {
             core::FtpSetupRecord s = f.store->settings->GetFTPSetupData(3);
             s.enabled = 1;
             f.store->settings->UpdateFTPSetupData(3, s);
         },
         ftp, kFtpNotSetUp},
        {"e-mail without reply address",
         [](ReportFixture& f) {
             f.EnableEmail();
             core::EmailSetupRecord e = f.store->settings->GetEmailSetupData();
             core::SetText(e.replyAddress, "");
             f.store->settings->UpdateEmailSetupData(e);
         },
         email, replyBox},
        {"e-mail without recipients",
         [](ReportFixture& f) {
             f.EnableEmail();
             core::EmailSetupRecord e = f.store->settings->GetEmailSetupData();
             core::SetText(e.sendTo[0], "");
             f.store->settings->UpdateEmailSetupData(e);
         },
         email, recipientBox},
    };
    for (const Case& c : cases) {
        for (const Owner owner : {Owner::Window, Owner::None}) {
            ReportFixture f;
            f.DefineTrack(0, "301");
            std::ofstream(f.store->dir.File("r.txt")) << "report";
            c.setup(f);
            EXPECT_EQ(c.request(f, owner), reports::kRequestRefused) << c.name;
            EXPECT_TRUE(f.Entries().empty()) << c.name;
            const std::vector<std::string> boxes = BoxTexts(f);
            if (owner == Owner::Window) {
                ASSERT_EQ(boxes.size(), 1u) << c.name;
                EXPECT_EQ(boxes[0], c.box) << c.name;
                EXPECT_EQ(f.store->shell.Boxes()[0].caption, "Request Transmission");
                EXPECT_EQ(f.store->shell.Boxes()[0].icon, platform::BoxIcon::Error);
            } else {
                EXPECT_TRUE(boxes.empty()) << c.name << ": no window, no box";
            }
        }
    }
}

TEST(ChannelRequests, LogsGoByEmailWithoutRecipients) {
    ReportFixture f;
    f.EnableEmail();
    core::EmailSetupRecord e = f.store->settings->GetEmailSetupData();
    core::SetText(e.sendTo[0], "");
    f.store->settings->UpdateEmailSetupData(e);

    EXPECT_EQ(f.requests->RequestEmailTransmission(Owner::Window, 3, core::kEmailMaintLog, -1, "maint log.txt",
                                                   Confirmation::Box),
              0);
    EXPECT_EQ(f.requests->RequestEmailTransmission(Owner::Window, 3, core::kEmailCommLog, -1, "comm log.txt",
                                                   Confirmation::Box),
              0);
    EXPECT_EQ(f.requests->RequestEmailTransmission(Owner::Window, 3, core::kEmailTestMessage, 0, "", Confirmation::Box),
              3);
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].emailKind, core::kEmailMaintLog);
    EXPECT_EQ(entries[0].trackIndex, -1);
    EXPECT_EQ(Text(entries[0].bodyFile), "");
    EXPECT_EQ(entries[1].emailKind, core::kEmailCommLog);
}

TEST(ChannelRequests, EmailSetupNeverFilledInIsResetToItsDefaultsFirst) {
    ReportFixture f;
    core::EmailSetupRecord e{};
    core::SetText(e.replyAddress, "left over");
    core::SetText(e.sendTo[0], "office@example.test");
    f.store->settings->UpdateEmailSetupData(e);
    const int saves = f.store->files.optionSaves;

    // The defaults have no reply address here (no maker's account is configured): refused.
    EXPECT_EQ(f.requests->RequestEmailTransmission(Owner::Window, 3, 0, 0, "r.txt", Confirmation::Box), 3);
    const core::EmailSetupRecord after = f.store->settings->GetEmailSetupData();
    EXPECT_EQ(core::TextOf(after.replyAddress), "");
    EXPECT_EQ(core::TextOf(after.sendTo[0]), "");
    EXPECT_EQ(after.port, 25);
    EXPECT_EQ(f.store->files.optionSaves, saves + 1);
}

TEST(ChannelRequests, ConfirmationBoxes) {
    struct Case {
        const char* name;
        Owner owner;
        bool autoSend;
        std::function<int(ReportFixture&, Owner)> request;
        const char* box;  // nullptr: none
    };
    auto ftpTrack = [](ReportFixture& f, Owner o) {
        return f.requests->RequestFtpTransmission(o, 4, 0, "r.txt", Confirmation::Box);
    };
    auto ftpAll = [](ReportFixture& f, Owner o) {
        return f.requests->RequestFtpTransmission(o, 4, reports::kAllTracks, "r.txt", Confirmation::Box);
    };
    auto ftpNoConfirm = [](ReportFixture& f, Owner o) {
        return f.requests->RequestFtpTransmission(o, 4, 0, "r.txt", Confirmation::Silent);
    };
    auto ftpTest = [](ReportFixture& f, Owner o) {
        return f.requests->RequestFtpTransmission(o, 17, -1, "r.txt", Confirmation::Box);
    };
    auto emailTrack = [](ReportFixture& f, Owner o) {
        return f.requests->RequestEmailTransmission(o, 3, 0, 0, "r.txt", Confirmation::Box);
    };
    auto emailAll = [](ReportFixture& f, Owner o) {
        return f.requests->RequestEmailTransmission(o, 3, 0, reports::kAllTracks, "r.txt", Confirmation::Box);
    };
    auto emailLog = [](ReportFixture& f, Owner o) {
        return f.requests->RequestEmailTransmission(o, 3, 1, -1, "maint log.txt", Confirmation::Box);
    };
    auto hostTrack = [](ReportFixture& f, Owner o) { return f.requests->RequestHostTransmission(o, 6, 0, "r.txt"); };
    auto hostTest = [](ReportFixture& f, Owner o) { return f.requests->RequestHostTransmission(o, 8, -1, ""); };
    auto hostAll = [](ReportFixture& f, Owner o) {
        return f.requests->RequestHostTransmission(o, 6, reports::kAllTracks, "r.txt");
    };
    const char* ftpBox = "Created FTP message request.";
    const char* emailBox = "Created email message request.";
    const char* hostBox = "Created Corvane message request.";
    const Case cases[] = {
        {"FTP, window, track sent by hand", Owner::Window, false, ftpTrack, ftpBox},
        {"FTP, window, track sent automatically", Owner::Window, true, ftpTrack, nullptr},
        {"FTP, no window", Owner::None, false, ftpTrack, nullptr},
        {"FTP, all tracks, window", Owner::Window, true, ftpAll, ftpBox},
        {"FTP, all tracks, no window", Owner::None, false, ftpAll, nullptr},
        {"FTP, no confirmation asked", Owner::Window, false, ftpNoConfirm, nullptr},
        {"FTP test file", Owner::Window, true, ftpTest, ftpBox},
        {"e-mail, window, track sent by hand", Owner::Window, false, emailTrack, emailBox},
        {"e-mail, window, track sent automatically", Owner::Window, true, emailTrack, nullptr},
        {"e-mail, no window", Owner::None, false, emailTrack, nullptr},
        {"e-mail, all tracks, no window", Owner::None, false, emailAll, emailBox},
        {"e-mail, maintenance log", Owner::Window, true, emailLog, emailBox},
        {"host, window, track sent by hand", Owner::Window, false, hostTrack, hostBox},
        {"host, window, track sent automatically", Owner::Window, true, hostTrack, nullptr},
        {"host, no window", Owner::None, false, hostTrack, nullptr},
        {"host test message, no window", Owner::None, false, hostTest, hostBox},
        {"host, all tracks, no window", Owner::None, false, hostAll, hostBox},
    };
    for (const Case& c : cases) {
        ReportFixture f;
        f.EnableFtp(0);
        f.EnableEmail();
        f.EnableHost();
        f.DefineTrack(0, "301");
        SetFlags(f, 0, Flags{.autoSend = c.autoSend});
        std::ofstream(f.store->dir.File("r.txt")) << "report";

        EXPECT_EQ(c.request(f, c.owner), 0) << c.name;
        const std::vector<std::string> boxes = BoxTexts(f);
        if (c.box == nullptr) {
            EXPECT_TRUE(boxes.empty()) << c.name;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes[0], c.box) << c.name;
            EXPECT_EQ(f.store->shell.Boxes()[0].icon, platform::BoxIcon::Information) << c.name;
        }
    }
}

TEST(ChannelRequests, AllTracksAndTestRequestsAreQueuedWithoutATrack) {
    ReportFixture f;
    f.EnableFtp(1);
    f.EnableEmail();
    f.EnableHost();
    std::ofstream(f.store->dir.File("r.txt")) << "report";

    ASSERT_EQ(f.requests->RequestFtpTransmission(Owner::None, 4, reports::kAllTracks, "r.txt", Confirmation::Silent),
              0);
    ASSERT_EQ(
        f.requests->RequestEmailTransmission(Owner::None, 3, 0, reports::kAllTracks, "r.txt", Confirmation::Silent), 0);
    ASSERT_EQ(f.requests->RequestHostTransmission(Owner::None, 8, 5, ""), 0);
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& entry : entries) EXPECT_EQ(entry.trackIndex, -1) << entry.messageType;
    EXPECT_EQ(entries[0].ftpServerNumber, 1);
    EXPECT_EQ(entries[0].transferMode, 1);
    EXPECT_EQ(Text(entries[1].bodyFile), "");  // a body text only for a single track's report
}

TEST(ChannelRequests, BodyFilePathTooLongForTheEntryIsLeftOut) {
    ReportFixture f;
    f.EnableEmail();
    f.DefineTrack(0, "301");
    // A data folder whose body file path does not fit the entry's 100 characters.
    const std::filesystem::path deep = f.store->dir.Path() / std::string(90, 'd');
    std::filesystem::create_directories(deep);
    const platform::DataFolder deepFolder(deep);
    reports::TransmissionRequests requests(reports::TransmissionRequests::Parts{
        f.store->diag, deepFolder, f.store->clock, f.store->shell, *f.store->settings, *f.store->tracks,
        *f.store->vehicles, *f.queue, *f.formats, *f.serials});

    EXPECT_EQ(requests.RequestEmailTransmission(Owner::None, 3, 0, 0, "r.txt", Confirmation::Box), 0);
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Text(entries[0].bodyFile), "");
    EXPECT_FALSE(std::filesystem::exists(deep / "BODY TEXT 301 0000.txt"));
    EXPECT_NE(f.MaintLog().find("Body text file path too long"), std::string::npos);
}

TEST(ChannelRequests, FtpRequestOfAMissingFileIsRefused) {
    ReportFixture f;
    f.EnableFtp(0);
    EXPECT_EQ(f.requests->RequestFtpTransmission(Owner::Window, 4, 0, "gone.txt", Confirmation::Box), 3);
    EXPECT_TRUE(f.Entries().empty());
    EXPECT_NE(f.MaintLog().find("Could not copy file \"gone.txt\" to \"FTP gone.txt\""), std::string::npos);
}

TEST(ChannelRequests, FtpCopyReplacesAnOlderCopy) {
    ReportFixture f;
    f.EnableFtp(0);
    std::ofstream(f.store->dir.File("r.txt")) << "new";
    std::ofstream(f.store->dir.File("FTP r.txt")) << "an older and longer copy";
    ASSERT_EQ(f.requests->RequestFtpTransmission(Owner::None, 4, 0, "r.txt", Confirmation::Silent), 0);
    EXPECT_EQ(f.File("FTP r.txt"), "new");
}

TEST(ChannelRequests, QueueFilledWhileAddingFtpEntriesIsReported) {
    ReportFixture f;
    f.EnableFtp(0);
    f.EnableFtp(3);
    std::ofstream(f.store->dir.File("r.txt")) << "report";
    for (int i = 0; i < core::kOutputQueueSize - 1; ++i) {
        core::OutputMessage m = core::EmptyOutputMessage();
        m.messageType = core::kMessageHostTest;
        ASSERT_GE(f.queue->AddOutMessage(m), 0);
    }
    EXPECT_EQ(f.requests->RequestFtpTransmission(Owner::Window, 4, 0, "r.txt", Confirmation::Box), 3);
    EXPECT_EQ(CountOf(f.MaintLog(), "Message output queue is full"), 1);
    EXPECT_TRUE(BoxTexts(f).empty());
}

// ---- all tracks, the site files and the menu requests ----

TEST(SendAllTrackInventory, WritesTheAllTracksFileAndQueuesItForEveryTrack) {
    ReportFixture f;
    f.EnableFtp(0);
    f.EnableEmail();
    f.DefineTrack(0, "B1");
    f.AddVehicle("B1", VehicleSpec{});
    core::TrackRecord all = f.store->tracks->GetAllTracksData();
    all.sendFtp = 1;
    all.sendEmail = 1;
    all.sendMakerFtp = 1;
    all.sendHost = 1;
    all.deleteAfterSending = 1;
    f.store->tracks->UpdateAllTracksData(all);
    core::TrackStatusRecord status = f.store->tracks->GetAllTracksStatus();
    status.fileSequence = 9999;
    status.textCounter = 3;
    f.store->tracks->UpdateAllTracksStatus(status);
    int deleteCommands = 0;
    f.requests->SetDeleteAllInventoryCommand([&] { ++deleteCommands; });

    ASSERT_TRUE(f.requests->SendAllTrackInventory(Owner::Window, Confirmation::Silent).ok());
    const std::string name = "KVT TEXT All Tracks 0000.txt";
    EXPECT_TRUE(f.Exists(name));
    const core::TrackStatusRecord after = f.store->tracks->GetAllTracksStatus();
    EXPECT_EQ(after.fileSequence, 0);
    EXPECT_EQ(after.textCounter, 4);
    EXPECT_EQ(after.pendingCount, 4);
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].messageType, core::kMessageFtpMaker);
    EXPECT_EQ(entries[1].messageType, core::kMessageFtp);
    EXPECT_EQ(entries[2].messageType, core::kMessageEmail);
    for (const auto& entry : entries) {
        EXPECT_EQ(Text(entry.sourceFileName), name);
        EXPECT_EQ(entry.trackIndex, -1);
    }
    EXPECT_TRUE(BoxTexts(f).empty());  // no confirmation asked
    EXPECT_EQ(deleteCommands, 1);
}

TEST(SendAllTrackInventory, RefusedRequestKeepsTheInventory) {
    ReportFixture f;
    f.EnableFtp(0);
    core::TrackRecord all = f.store->tracks->GetAllTracksData();
    all.sendFtp = 1;
    all.sendEmail = 1;  // e-mail is not set up
    all.deleteAfterSending = 1;
    f.store->tracks->UpdateAllTracksData(all);
    int deleteCommands = 0;
    f.requests->SetDeleteAllInventoryCommand([&] { ++deleteCommands; });

    ASSERT_TRUE(f.requests->SendAllTrackInventory(Owner::Window, Confirmation::Box).ok());
    EXPECT_EQ(deleteCommands, 0);
    EXPECT_EQ(f.Entries().size(), 1u);
}

TEST(SendSiteTrackFiles, EachSiteTrackWithVehiclesGoesToTheSiteServer) {
    ReportFixture f(ReportFixture::Code(9));
    f.EnableFtp(1, "site.example.test");
    const char* sites[] = {"DUNRO02", "DUNRO01", "DUNRO03", "OTHER"};
    for (int i = 0; i < 4; ++i) {
        f.DefineTrack(i, std::to_string(i + 1).c_str());
        core::TrackRecord t = f.Track(i);
        core::SetText(t.aemSite, sites[i]);
        f.PutTrack(i, t);
        SetSequence(f, i, 1004 + i);
    }
    f.AddVehicle("1", VehicleSpec{});
    f.AddVehicle("2", VehicleSpec{});
    f.AddVehicle("4", VehicleSpec{});  // not a site track
    // Track 2 ("DUNRO03") holds no vehicles.

    ASSERT_TRUE(f.requests->SendSiteTrackFiles().ok());
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 2u);
    // Site order: DUNRO01 (track 1) first.
    EXPECT_EQ(Text(entries[0].sourceFileName), "aei01005.txt");
    EXPECT_EQ(Text(entries[0].fileToSend), "FTP aei01005.txt");
    EXPECT_EQ(Text(entries[1].sourceFileName), "aei00004.txt");
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.messageType, core::kMessageFtpSite);
        EXPECT_EQ(entry.ftpServerNumber, 1);
        EXPECT_EQ(entry.transferMode, 2);
        EXPECT_EQ(entry.trackIndex, -1);
        EXPECT_EQ(f.File(Text(entry.fileToSend)), f.File(Text(entry.sourceFileName)));
    }
    EXPECT_EQ(f.Status(0).fileSequence, 1005);
    EXPECT_EQ(f.Status(0).t94Counter, 1);
    EXPECT_EQ(f.Status(2).fileSequence, 1006);  // untouched
    EXPECT_FALSE(f.Exists("aei02006.txt"));
}

TEST(SendSiteTrackFiles, OnlyTheSiteEdition) {
    ReportFixture f;
    f.DefineTrack(0, "1");
    core::TrackRecord t = f.Track(0);
    core::SetText(t.aemSite, "DUNRO01");
    f.PutTrack(0, t);
    f.AddVehicle("1", VehicleSpec{});
    EXPECT_TRUE(f.requests->SendSiteTrackFiles().ok());
    EXPECT_TRUE(f.Entries().empty());
}

TEST(MenuRequests, DwqxTagLog) {
    ReportFixture f;
    f.requests->SendDwqxTagLog();
    ASSERT_EQ(BoxTexts(f), std::vector<std::string>{kFtpNotSetUp});
    EXPECT_TRUE(f.Entries().empty());

    // Clears the refusal box of the first half, so the next check sees the new box alone.
    f.store->shell.ClearBoxes();
    core::SetupRecord setup = f.store->settings->GetSetupRecord();
    core::SetText(setup.UnitSerialNumber, "4455667788");
    f.store->settings->UpdateSetupRecord(setup);
    core::FtpSetupRecord ftp = f.store->settings->GetFTPSetupData(0);
    core::SetText(ftp.ipAddress, "127.0.0.1");  // not enabled: this request does not ask
    f.store->settings->UpdateFTPSetupData(0, ftp);
    f.requests->SendDwqxTagLog();
    EXPECT_EQ(BoxTexts(f), std::vector<std::string>{"Created DWQX Tag Log message request."});
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].messageType, core::kMessageFtp);
    EXPECT_EQ(entries[0].ftpServerNumber, 0);
    EXPECT_EQ(entries[0].trackIndex, -1);
    // This entry sends tag data.txt under its own name, without the FTP prefix of a copy. The
    // serial number from the setup record goes into the source name, DWQX Tag Log 4455667788.txt.
    EXPECT_EQ(Text(entries[0].fileToSend), "tag data.txt");
    EXPECT_EQ(Text(entries[0].sourceFileName), "DWQX Tag Log 4455667788.txt");
}

TEST(MenuRequests, FtpTestFile) {
    ReportFixture f;
    f.EnableFtp(2);
    f.requests->WriteFtpTestFile();
    const std::string name = "FTP Test Portable 03-05-2024 140709.txt";
    EXPECT_EQ(f.File(name),
              "START\r\nFTP Test Record 00\r\nFTP Test Record 01\r\nFTP Test Record 02\r\nFTP Test Record 03\r\n"
              "FTP Test Record 04\r\nFTP Test Record 05\r\nFTP Test Record 06\r\nFTP Test Record 07\r\n"
              "FTP Test Record 08\r\nFTP Test Record 09\r\nEND\r\n");
    const auto entries = f.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].messageType, core::kMessageFtpNoTrack);
    EXPECT_EQ(entries[0].ftpServerNumber, 2);
    EXPECT_EQ(entries[0].trackIndex, -1);
    EXPECT_EQ(Text(entries[0].fileToSend), "FTP " + name);
    EXPECT_EQ(BoxTexts(f), std::vector<std::string>{"Created FTP message request."});
}

TEST(MenuRequests, FtpTestFileThatCannotBeWrittenIsLogged) {
    ReportFixture f;
    f.EnableFtp(0);
    // A folder that is not empty takes the file's name. The failure is logged and no request is
    // made.
    std::filesystem::create_directories(f.store->dir.Path() / "FTP Test Portable 03-05-2024 140709.txt" / "x");
    f.requests->WriteFtpTestFile();
    EXPECT_NE(f.MaintLog().find("Could not open FTP Test File \"FTP Test Portable 03-05-2024 140709.txt\""),
              std::string::npos);
    EXPECT_TRUE(f.Entries().empty());
}

// ---- the inventory's port ----

TEST(TransmissionPort, OwnerOfTheBoxesOfAnInventorySend) {
    struct Case {
        const char* name;
        Owner owner;
        bool autoSend;
        bool box;
    };
    const Case cases[] = {
        {"automatic send at the end of a track tag: no window", Owner::None, true, false},
        {"the send dialog's Send", Owner::Window, false, true},
        {"the send dialog's Send of a track that sends automatically", Owner::Window, true, true},
        {"automatic send from the main window's end command", Owner::Window, true, true},
    };
    for (const Case& c : cases) {
        ReportFixture f;  // FTP is not set up: the refusal box shows whether there is a window
        f.DefineTrack(0, "301");
        SetFlags(f, 0, Flags{.t94 = true, .ftp = true, .autoSend = c.autoSend});
        f.requests->SendTrackInventory(0, c.owner, AfterSending::MayDeleteVehicles);
        EXPECT_TRUE(f.Exists("KVT T94 301 0000.txt")) << c.name;
        EXPECT_EQ(BoxTexts(f).size(), c.box ? 1u : 0u) << c.name;
    }
}

TEST(TransmissionPort, AllowDeleteIsPassedOn) {
    for (const AfterSending after : {AfterSending::MayDeleteVehicles, AfterSending::KeepVehicles}) {
        const bool allow = after == AfterSending::MayDeleteVehicles;
        ReportFixture f;
        f.EnableEmail();
        f.DefineTrack(0, "301");
        f.AddVehicle("301", VehicleSpec{});
        SetFlags(f, 0, Flags{.t94 = true, .email = true, .deleteAfter = true, .autoSend = true});
        inventory::TrackTransmission& port = *f.requests;
        port.SendTrackInventory(0, inventory::SendOwner::None, after);
        EXPECT_EQ(f.store->vehicles->GetTrackCarCount(0), allow ? 0 : 1);
    }
}

}  // namespace
