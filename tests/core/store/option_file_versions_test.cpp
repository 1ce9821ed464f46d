#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "core/store/data_files.h"
#include "tests/support/store_fixture.h"

// Settings files of older versions, assembled byte by byte from the rules of each version's layout, and
// what the current program makes of them.
namespace {

using core::SetText;
using core::TextOf;
using testsupport::StoreFixture;

template <typename T>
std::string Bytes(const T& record) {
    // Copies the record as it lies in memory, padding included, so the record types must stay
    // trivially copyable and laid out as the file has them.
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
std::string Int32(std::int32_t v) { return Bytes(v); }
// A text field of n bytes.
std::string Field(const char* text, std::size_t n) {
    // Zero-filled first, and at most n - 1 characters are copied, so an ending zero remains:
    // "2121" in 5 bytes fills four and leaves the last. n must be at least 1.
    std::string field(n, '\0');
    field.replace(0, std::min(n - 1, std::char_traits<char>::length(text)), text);
    return field;
}

// The records of one settings file, with a recognisable value in every block.
struct Content {
    core::SetupRecord setup;
    core::UsersRecord users;
    std::array<core::TrackRecord, 100> tracks;
    std::array<core::FtpSetupRecord, 4> ftp;
    core::EmailSetupRecord email;
    core::ContactInformation contact;
    core::HostSetupRecord host;
    std::array<core::SpotCodeRecord, 100> spots;
    core::BarcodeSetupRecord barcodeSetup;
    std::array<core::BarcodeTextRecord, 1000> barcodeTexts;
    core::ReportColumnList reportColumns;
    core::TrackRecord allTracks;
    core::BluetoothTagSetup bluetooth;
    core::NetworkTagSetup network;
    // The single FTP setup of version 10 and older.
    const char* oldServer = "old.ftp.example";
    // Both texts go into the file for versions up to 10; from 11 on the ftp array is written in
    // their place. The pointers own nothing, so the texts must outlive the Content.
    const char* oldIp = "";
};

std::unique_ptr<Content> SampleContent(StoreFixture& f) {
    auto c = std::make_unique<Content>();
    const auto image = std::make_unique<core::SettingsImage>(f.Settings().GetSettingsImage());
    c->setup = image->setup;
    c->users = image->users;
    std::copy(f.Tracks().TrackTable().begin(), f.Tracks().TrackTable().end(), c->tracks.begin());
    std::copy(std::begin(image->ftp), std::end(image->ftp), c->ftp.begin());
    c->email = image->email;
    c->contact = image->contact;
    c->host = image->host;
    std::copy(f.Tracks().SpotTable().begin(), f.Tracks().SpotTable().end(), c->spots.begin());
    c->barcodeSetup = image->barcodeSetup;
    std::copy(std::begin(image->barcodeTexts), std::end(image->barcodeTexts), c->barcodeTexts.begin());
    c->reportColumns = image->reportColumns;
    c->allTracks = f.Tracks().AllTracksRecord();
    c->bluetooth = image->bluetooth;
    c->network = image->network;

    c->setup.PasswordProtection = 1;
    SetText(c->setup.SetupPassword, "secret");
    c->setup.ClockSource = 1;
    c->setup.ConnectionIndex = 2;
    c->setup.VehicleReaderEnabled = 1;
    SetText(c->setup.CurrentYard, "Y1");
    c->setup.AfterCurrentYard = 7;
    // The first name is a user's own and has to survive the load; the other two are short forms
    // which the load replaces with "Status" and "Consist".
    SetText(c->users.fieldNames[0], "Car Kind");
    SetText(c->users.fieldNames[7], "Stat");
    SetText(c->users.fieldNames[8], "Cons");
    c->tracks[2].inUse = 1;
    SetText(c->tracks[2].name, "T2");
    c->tracks[2].sendEmptyTrack = 1;
    SetText(c->tracks[99].name, "Spare");
    // Left unused, with a name and an orientation of its own, so the checks can tell whether the
    // load turned it into "Phantom" or kept it.
    c->tracks[99].inUse = 0;
    c->tracks[99].orientation = 4;
    SetText(c->ftp[0].serverName, "four.ftp.example");
    SetText(c->ftp[1].serverName, "second.example");
    SetText(c->email.smtpServer, "mail.yard.example");
    SetText(c->email.sendTo[9], "last@yard.example");
    c->email.port = 2525;
    SetText(c->email.defaultSubject, "Inventory");
    SetText(c->contact.company, "ACME Rail");
    SetText(c->host.serverIpAddress, "10.1.2.3");
    c->host.serverPort = 3000;
    c->spots[2].count = 7;
    c->barcodeSetup.defaultStartCode = 42;
    c->barcodeTexts[5].inUse = 1;
    c->barcodeTexts[5].code = 12345;
    SetText(c->barcodeTexts[5].text, "Hopper");
    c->reportColumns.orders[0] = 3;
    SetText(c->allTracks.emailText, "all tracks text");
    c->bluetooth.baudRate = 19200;
    c->network.port = 4300;
    return c;
}

// The file as a program of that version wrote it.
std::string OldOptionFile(int version, const Content& c) {
    std::string f = Int32(version);
    f += Bytes(c.setup);
    f += Bytes(c.users);
    f += Bytes(c.tracks);
    // The six old fields take 41 + 21 + 5 + 41 + 21 + 21 = 150 bytes and the four setups 1004,
    // which is why a version 10 file is 854 bytes shorter than one of version 11 (153236 against
    // 154090).
    if (version <= 10) {
        f += Field(c.oldServer, 41) + Field(c.oldIp, 21) + Field("2121", 5) + Field("/inbox", 41) + Field("clerk", 21) +
             Field("pw", 21);
    } else {
        f += Bytes(c.ftp);
    }
    if (version <= 42) {
        // Older mail blocks are 580 bytes instead of 780: the first 560 are taken over as they
        // are, and the 20 after them are filler that must not turn up as the subject.
        f += Bytes(c.email).substr(0, 560) + std::string(20, 'Z');
    } else {
        f += Bytes(c.email);
    }
    f += Bytes(c.contact) + Bytes(c.host) + Bytes(c.spots) + Bytes(c.barcodeSetup) + Bytes(c.barcodeTexts);
    f += std::string(3040, 'N');  // the network identity of the day
    f += Bytes(c.reportColumns);
    // Without this 288-byte record a version 7 file has 152948 bytes, against 153236 for version
    // 8.
    if (version > 7) f += Bytes(c.allTracks);
    f += Bytes(c.bluetooth) + Bytes(c.network);
    return f;
}

TEST(OptionFileVersionsTest, OlderFilesAreConvertedBlockByBlock) {
    struct Case {
        int version;
        std::size_t size;
        const char* ftp0;  // server of FTP setup 1
        const char* ftp1;  // server of FTP setup 2
        const char* subject;
        const char* allTracksText;
        int sendEmptyTrack;
        const char* currentYard;
        int afterCurrentYard;
        int vehicleReader;
        int connection;
        int protection;
        const char* password;
        int clockSource;
    };
    const Case cases[] = {
        {44, 154290, "four.ftp.example", "second.example", "Inventory", "all tracks text", 1, "Y1", 7, 1, 2, 1,
         "secret", 1},
        {43, 154290, "four.ftp.example", "second.example", "Inventory", "all tracks text", 1, "Y1", 7, 1, 2, 1,
         "secret", 1},
        {42, 154090, "four.ftp.example", "second.example", "", "all tracks text", 1, "Y1", 0, 1, 2, 1, "secret", 1},
        {41, 154090, "four.ftp.example", "second.example", "", "all tracks text", 1, "", 0, 1, 2, 1, "secret", 1},
        {40, 154090, "four.ftp.example", "second.example", "", "all tracks text", 1, "", 0, 0, 2, 1, "secret", 1},
        {11, 154090, "four.ftp.example", "second.example", "", "all tracks text", 1, "", 0, 0, 2, 1, "secret", 1},
        {10, 153236, "old.ftp.example", "", "", "all tracks text", 1, "", 0, 0, 2, 1, "secret", 1},
        {9, 153236, "old.ftp.example", "", "", "all tracks text", 1, "", 0, 0, 0, 1, "secret", 1},
        {8, 153236, "old.ftp.example", "", "", "all tracks text", 1, "", 0, 0, 0, 1, "secret", 1},
        {7, 152948, "old.ftp.example", "", "", "", 0, "", 0, 0, 0, 1, "secret", 1},
        {6, 152948, "old.ftp.example", "", "", "", 0, "", 0, 0, 0, 0, "", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("version " + std::to_string(k.version));
        auto f = std::make_unique<StoreFixture>();
        const std::unique_ptr<Content> content = SampleContent(*f);
        const std::string file = OldOptionFile(k.version, *content);
        ASSERT_EQ(file.size(), k.size);
        f->Write("option.ads", file);
        f->Restart();

        core::Settings& s = f->Settings();
        EXPECT_EQ(TextOf(s.GetFTPSetupData(0).serverName), k.ftp0);
        EXPECT_EQ(TextOf(s.GetFTPSetupData(1).serverName), k.ftp1);
        EXPECT_EQ(TextOf(s.GetEmailSetupData().defaultSubject), k.subject);
        EXPECT_EQ(TextOf(f->Tracks().GetAllTracksData().name), "All Tracks");
        EXPECT_EQ(TextOf(f->Tracks().GetAllTracksData().emailText), k.allTracksText);
        EXPECT_EQ(f->Tracks().GetTrackData(2).sendEmptyTrack, k.sendEmptyTrack);
        const core::SetupRecord setup = s.GetSetupRecord();
        EXPECT_EQ(TextOf(setup.CurrentYard), k.currentYard);
        EXPECT_EQ(setup.AfterCurrentYard, k.afterCurrentYard);
        EXPECT_EQ(setup.VehicleReaderEnabled, k.vehicleReader);
        EXPECT_EQ(setup.ConnectionIndex, k.connection);
        EXPECT_EQ(setup.PasswordProtection, k.protection);
        EXPECT_EQ(TextOf(setup.SetupPassword), k.password);
        EXPECT_EQ(setup.ClockSource, k.clockSource);
        EXPECT_EQ(s.Lock().SetupLocked(), k.protection == 1);

        // Every block behind the converted ones is found at its shifted place.
        const core::EmailSetupRecord email = s.GetEmailSetupData();
        EXPECT_EQ(TextOf(email.smtpServer), "mail.yard.example");
        EXPECT_EQ(TextOf(email.sendTo[9]), "last@yard.example");
        EXPECT_EQ(email.port, 2525);
        EXPECT_EQ(TextOf(s.GetContactInformation().company), "ACME Rail");
        EXPECT_EQ(TextOf(s.GetHostSetupData().serverIpAddress), "10.1.2.3");
        EXPECT_EQ(s.GetHostSetupData().serverPort, 3000);
        EXPECT_EQ(f->Tracks().GetSpotCodeData(2).count, 7);
        EXPECT_EQ(s.GetBarcodeSetupData().defaultStartCode, 42);
        EXPECT_EQ(TextOf(s.Barcodes().GetBarCodeText(5).text), "Hopper");
        EXPECT_EQ(s.GetReportColumnList().orders[0], 3);
        EXPECT_EQ(s.GetBluetoothTagSetup().baudRate, 19200);
        EXPECT_EQ(s.GetNetworkTagSetup().port, 4300);
        EXPECT_EQ(s.GetUserName(0), "Car Kind");
        // The fix-ups of every version.
        EXPECT_EQ(s.GetUserName(7), "Status");
        EXPECT_EQ(s.GetUserName(8), "Consist");
        const core::TrackRecord phantom = f->Tracks().GetTrackData(99);
        EXPECT_EQ(phantom.inUse, 1);
        EXPECT_EQ(TextOf(phantom.name), "Phantom");
        EXPECT_EQ(phantom.orientation, 0);
        EXPECT_EQ(TextOf(s.GetDeviceNetworkIdentity().hostName), "") << "the saved identity is never read";
    }
}

TEST(OptionFileVersionsTest, TheOldFtpBlockBecomesFtpSetupOneEnabledWhenItNamesAServer) {
    // A server name or an address alone is enough to enable the setup. With both empty it stays
    // off, though the port, path and login are still carried over.
    const struct {
        const char* server;
        const char* ip;
        int enabled;
    } cases[] = {{"ftp.yard.example", "", 1}, {"", "192.168.1.20", 1}, {"", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.server) + "/" + c.ip);
        auto f = std::make_unique<StoreFixture>();
        std::unique_ptr<Content> content = SampleContent(*f);
        content->oldServer = c.server;
        content->oldIp = c.ip;
        f->Write("option.ads", OldOptionFile(10, *content));
        f->Restart();
        const core::FtpSetupRecord ftp = f->Settings().GetFTPSetupData(0);
        EXPECT_EQ(ftp.enabled, c.enabled);
        EXPECT_EQ(TextOf(ftp.serverName), c.server);
        EXPECT_EQ(TextOf(ftp.ipAddress), c.ip);
        EXPECT_EQ(TextOf(ftp.port), "2121");
        EXPECT_EQ(TextOf(ftp.path), "/inbox");
        EXPECT_EQ(TextOf(ftp.userName), "clerk");
        EXPECT_EQ(TextOf(ftp.password), "pw");
        // The file has no bytes for setups 2 to 4, so they must come up disabled with port 21; the
        // sample's "second.example" is not written for version 10.
        for (int i = 1; i < 4; ++i) {
            const core::FtpSetupRecord other = f->Settings().GetFTPSetupData(i);
            EXPECT_EQ(other.enabled, 0) << i;
            EXPECT_EQ(TextOf(other.serverName), "") << i;
            EXPECT_EQ(TextOf(other.port), "21") << i;
        }
    }
}

TEST(OptionFileVersionsTest, WithYardsTrackNinetyNineIsAnOrdinaryTrack) {
    auto f = std::make_unique<StoreFixture>(StoreFixture::Options(1, true));
    std::unique_ptr<Content> content = SampleContent(*f);
    content->tracks[99].inUse = 1;
    f->Write("option.ads", OldOptionFile(44, *content));
    f->Restart();
    // The fixture was made with yards, so the name and orientation from the file survive the load
    // instead of giving way to "Phantom".
    EXPECT_EQ(TextOf(f->Tracks().GetTrackData(99).name), "Spare");
    EXPECT_EQ(f->Tracks().GetTrackData(99).orientation, 4);
}

TEST(OptionFileVersionsTest, CustomerCode9FilesBeforeVersion12GetTheSiteNames) {
    // The limit lies between these two versions: 11 gets its sites filled in, 12 is left as it
    // was.
    for (int version : {11, 12}) {
        SCOPED_TRACE(version);
        auto f = std::make_unique<StoreFixture>(StoreFixture::Options(9));
        std::unique_ptr<Content> content = SampleContent(*f);
        // Tracks 0 to 6 are named "1" to "7" and have no site yet. Index 2 is therefore track "3",
        // the one that gets "DUNRO03".
        for (int i = 0; i < 7; ++i) {
            content->tracks[i].inUse = 1;
            SetText(content->tracks[i].name, std::to_string(i + 1).c_str());
            SetText(content->tracks[i].aemSite, "");
        }
        // An eighth track in use, just past the seven, must stay without a site.
        SetText(content->tracks[7].name, "8");
        content->tracks[7].inUse = 1;
        f->Write("option.ads", OldOptionFile(version, *content));
        f->Restart();
        EXPECT_EQ(TextOf(f->Tracks().GetTrackData(2).aemSite), version < 12 ? "DUNRO03" : "");
        EXPECT_EQ(TextOf(f->Tracks().GetTrackData(7).aemSite), "");
    }
}

TEST(OptionFileVersionsTest, AnOldTailBehindTheLastBlockIsIgnored) {
    auto f = std::make_unique<StoreFixture>();
    std::unique_ptr<Content> content = SampleContent(*f);
    // The 500 bytes follow the network block, so that block must still give port 4300 and no
    // maintenance line may appear.
    f->Write("option.ads", OldOptionFile(44, *content) + std::string(500, 'T'));
    f->Restart();
    EXPECT_EQ(f->Settings().GetNetworkTagSetup().port, 4300);
    EXPECT_EQ(f->MaintLines().size(), 0u);
}

}  // namespace
