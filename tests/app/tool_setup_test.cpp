#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/records/record_layout.h"
#include "core/settings/maker_accounts.h"
#include "tests/support/store_fixture.h"
#include "tests/support/tool_runner.h"

namespace {

using testsupport::RunTool;
using testsupport::StoreFixture;

// A device folder whose settings file and setup export have been written, with an FTP password.
std::unique_ptr<StoreFixture> Device() {
    // The store is loaded before the password is changed, and saved afterwards so that the change
    // is in the files the tool reads. The record is a copy, so it takes effect through the update
    // call.
    auto f = std::make_unique<StoreFixture>();
    f->store->LoadAtStart();
    core::FtpSetupRecord ftp = f->Settings().GetFTPSetupData(0);
    core::SetText(ftp.password, "s3cret");
    f->Settings().UpdateFTPSetupData(0, ftp);
    f->store->SaveAllFilesNow();
    return f;
}

TEST(ToolSetupTest, TheDeviceLoadsTheFieldsSetAtItsNextStart) {
    // Two separate folders are used: one is just the source of the setup, and the other receives
    // the file and is restarted.
    auto office = Device();
    auto device = Device();
    // The output is given as a folder, and the tool picks the file name inside it. The numbers in
    // the field names count from 0, so sendTo.2 is read back below as sendTo[2].
    const testsupport::ToolRun run = RunTool(
        {"setup", "--from", office->dir.Path().string(), "--out", device->dir.Path().string(),
         "hostSetup.serverIpAddress=127.0.0.1", "hostSetup.serverPort=5000", "setup.ClockSource=1",
         "emailSetup.sendTo.2=yard@example.com", "tracks.4.name=East 4", "tracks.4.inUse=1", "tracks.4.sendHost=1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = device->dir.File("exportsetup.ads");
    EXPECT_EQ(run.out, written + "\n");
    struct stat info {};
    ASSERT_EQ(::stat(written.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "it holds passwords";

    device->Restart();  // the next start loads the PC's file
    EXPECT_FALSE(std::filesystem::exists(written)) << "taken in and removed";
    const core::HostSetupRecord host = device->Settings().GetHostSetupData();
    EXPECT_EQ(core::TextOf(host.serverIpAddress), "127.0.0.1");
    EXPECT_EQ(host.serverPort, 5000);
    EXPECT_EQ(device->Settings().GetSetupRecord().ClockSource, 1);
    EXPECT_EQ(core::TextOf(device->Settings().GetEmailSetupData().sendTo[2]), "yard@example.com");
    const core::TrackRecord track = device->Tracks().GetTrackData(4);
    EXPECT_EQ(track.inUse, 1);
    EXPECT_EQ(core::TextOf(track.name), "East 4");
    EXPECT_EQ(track.sendHost, 1);
    EXPECT_EQ(core::TextOf(device->Settings().GetFTPSetupData(0).password), "s3cret") << "the rest as it was";
}

TEST(ToolSetupTest, AnUnknownFieldOrAValueThatDoesNotFitWritesNothing) {
    auto office = Device();
    const std::string out = office->dir.File("out.ads");
    const char* cases[] = {
        "hostSetup.nothing=1",
        "nosection.serverPort=1",
        "hostSetup.serverPort",     // no value
        "=5",                       // no field
        "hostSetup.serverPort=5x",  // not a number
        "hostSetup.serverPort=2147483648",
        "setup.ClockSource=256",
        "setup.ClockSource=-1",
        "setup.LastCleanUpTime=-1",
        "setup.ReaderIdentifier=ABCDEFGHIJK",  // 11 characters in a field of 10
        "hostSetup.serverIpAddress=1234567890123456",
        "tracks.100.name=X",
        "tracks.-1.name=X",
        "tracks.name=X",
        "emailSetup.sendTo.10=a@b",
        "setup.reserved2=0",
        "setup.RunTimeBytes=1",
        "emailSetup.tls=always",
        "ftpSetup5.tls=off",
        "ftpSetup1.tls=Required",
    };
    for (const char* assignment : cases) {
        SCOPED_TRACE(assignment);
        const testsupport::ToolRun run =
            RunTool({"setup", "--from", office->dir.Path().string(), "--out", out, "setup.ClockSource=1", assignment});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.starts_with("aei-tool setup: ")) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(office->dir.File("maker accounts.conf")));
    }
    // The widest value that fits (and that the setup dialogs take) is taken.
    EXPECT_EQ(RunTool({"setup", "--from", office->dir.File("importsetup.ads"), "--out", out,
                       "setup.ReaderIdentifier=ABCDEFGHIJ", "hostSetup.serverIpAddress=255.255.255.255",
                       "setup.ClockSource=255", "setup.LastVehicleIndex=-2147483648"})
                  .status,
              0);
}

TEST(ToolSetupTest, WhatTheSetupDialogsRefuseIsRefusedWithTheDialogsMessage) {
    auto office = Device();
    const std::string out = office->dir.File("out.ads");
    struct Case {
        std::vector<std::string> assignments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"hostSetup.serverPort=-5"}, "hostSetup.serverPort \"-5\": Server Port must be all digits"},
        {{"hostSetup.serverPort=99999"}, "Server Port must be between 0 and 5,000"},
        {{"hostSetup.serverPort=5001"}, "Server Port must be between 0 and 5,000"},
        {{"hostSetup.serverIpAddress=not-an-ip"}, "hostSetup.serverIpAddress \"not-an-ip\": Invalid Server IP Address"},
        {{"hostSetup.serverIpAddress=10.0.0.256"}, "Invalid Server IP Address"},
        {{"emailSetup.sendTo.0=notanemail"}, "\"notanemail\" is not an e-mail address."},
        {{"emailSetup.sendTo.3=two@at@example.com"}, "is not an e-mail address."},
        {{"emailSetup.sendTo.3=a b@example.com"}, "is not an e-mail address."},
        {{"emailSetup.port=25x"}, "Port must contain all digits."},
        {{"setup.DefaultInitials=U2"}, "Illegal vehicle initial."},
        {{"barcodeSetup.defaultStartCode=-1"}, "Start Code must be all digits"},
        {{"ftpSetup1.ipAddress=1.2.3"}, "Invalid FTP Server IP Address"},
        {{"ftpSetup1.serverName=ftp.example.com", "ftpSetup1.ipAddress=10.0.0.5"},
         "You should not have both an FTP Server and an IP Address."},
        // An enabled server's port is checked, whichever of the two was given.
        {{"ftpSetup1.enabled=1", "ftpSetup1.port=21a"}, "Server Port must be all digits"},
        {{"ftpSetup1.port=6000", "ftpSetup1.enabled=1"}, "Listening Port must be between 0 and 5,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignments.front());
        std::vector<std::string> args = {"setup", "--from", office->dir.Path().string(), "--out", out};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        const testsupport::ToolRun run = RunTool(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // What the dialogs take: the edges of the ranges, an empty recipient, a disabled server's port text.
    const testsupport::ToolRun taken =
        RunTool({"setup", "--from", office->dir.Path().string(), "--out", out, "hostSetup.serverPort=5000",
                 "hostSetup.serverIpAddress=10.0.0.1", "emailSetup.sendTo.1=", "emailSetup.sendTo.0=a@b.example",
                 "ftpSetup1.enabled=0", "ftpSetup1.port=any", "setup.DefaultInitials=UP"});
    EXPECT_EQ(taken.status, 0) << taken.err;
    // Unchecked, what fits its field is stored, what does not is still refused.
    EXPECT_EQ(RunTool({"setup", "--unchecked", "--from", office->dir.Path().string(), "--out", out,
                       "hostSetup.serverPort=99999", "ftpSetup1.enabled=1", "ftpSetup1.port="})
                  .status,
              0);
    EXPECT_EQ(RunTool({"setup", "--unchecked", "--from", office->dir.Path().string(), "--out", out,
                       "hostSetup.serverPort=9x"})
                  .status,
              2);
}

TEST(ToolSetupTest, TextsAreGivenInUtf8AndStoredInLatin1) {
    auto office = Device();
    auto device = Device();
    const testsupport::ToolRun run =
        RunTool({"setup", "--from", office->dir.Path().string(), "--out", device->dir.Path().string(),
                 "contactInformation.location=Z\xC3\xBC"
                 "rich",
                 "setup.ReaderIdentifier=\xC3\x85\xC3\xBF"
                 "12345678"});
    ASSERT_EQ(run.status, 0) << run.err;
    device->Restart();
    const core::ContactInformation contact = device->Settings().GetContactInformation();
    EXPECT_EQ(core::TextOf(contact.location),
              "Z\xFC"
              "rich");
    // Ten Latin-1 characters fill the field of ten, though their UTF-8 takes twelve bytes.
    EXPECT_EQ(core::TextOf(device->Settings().GetSetupRecord().ReaderIdentifier),
              "\xC5\xFF"
              "12345678");

    const std::string out = office->dir.File("out.ads");
    for (const char* text : {"contactInformation.location=Z\xE2\x82\xAC"
                             "rich",  // the euro sign
                             "contactInformation.location=Z\xFC"
                             "rich",  // Latin-1 bytes, not UTF-8
                             "contactInformation.location=\xC3", "contactInformation.location=\xC0\xBC"}) {
        SCOPED_TRACE(text);
        const testsupport::ToolRun refused =
            RunTool({"setup", "--from", office->dir.Path().string(), "--out", out, text});
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("Latin-1"), std::string::npos) << refused.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// The TLS choices go into "maker accounts.conf" of the folder the exchange file goes to, where the handheld
// reads them; the rest of that file stays, and "when offered" (the default) removes a key.
TEST(ToolSetupTest, TheTlsChoicesGoIntoTheAccountsFileBesideTheExchangeFile) {
    auto office = Device();
    auto device = Device();
    {
        std::ofstream accounts(device->dir.File("maker accounts.conf"));
        accounts << "# site\nftp3_tls=off\n";
    }
    const testsupport::ToolRun run =
        RunTool({"setup", "--from", office->dir.Path().string(), "--out", device->dir.Path().string(),
                 "emailSetup.tls=required", "ftpSetup2.tls=off", "ftpSetup3.tls=when offered", "setup.ClockSource=1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(device->dir.Read("maker accounts.conf"), "# site\nsmtp_tls=required\nftp2_tls=off\n");
    const core::MakerAccounts accounts = core::LoadMakerAccounts(platform::DataFolder(device->dir.Path()), nullptr);
    EXPECT_EQ(accounts.smtpTls, core::TlsChoice::kRequired);
    EXPECT_EQ(accounts.ftpTls[1], core::TlsChoice::kOff);
    EXPECT_EQ(accounts.ftpTls[2], core::TlsChoice::kWhenOffered);
    EXPECT_TRUE(std::filesystem::exists(device->dir.File("exportsetup.ads")));
    EXPECT_NE(RunTool({"setup", "--help"}).out.find("ftpSetup4.tls"), std::string::npos);
}

TEST(ToolSetupTest, ADamagedOrMissingSourceIsRefused) {
    auto office = Device();
    const std::string out = office->dir.File("out.ads");
    std::string bytes = office->dir.Read("importsetup.ads");
    bytes[24351] = 'x';  // the users block's tag
    std::ofstream(office->dir.File("damaged.ads"), std::ios::binary) << bytes;
    for (const std::string& from : {office->dir.File("damaged.ads"), office->dir.File("missing.ads")}) {
        const testsupport::ToolRun run = RunTool({"setup", "--from", from, "--out", out});
        EXPECT_EQ(run.status, 1) << from;
        EXPECT_NE(run.err.find(from), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Something other than a regular file is never replaced.
    const testsupport::ToolRun onFolder =
        RunTool({"setup", "--from", office->dir.Path().string(), "--out", "/dev/null"});
    EXPECT_EQ(onFolder.status, 1);
    EXPECT_EQ(onFolder.err, "aei-tool setup: cannot write /dev/null: not a regular file\n");
}

}  // namespace
