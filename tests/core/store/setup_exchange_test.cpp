#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "core/records/output_message.h"
#include "core/store/setup_exchange.h"
#include "tests/support/store_fixture.h"

namespace {

using core::SetText;
using core::TextOf;
using testsupport::Int32At;
using testsupport::PutInt32;
using testsupport::StoreFixture;

// Copies the object's memory as it stands, padding and zero bytes included, so it suits only plain
// records without pointers or owned memory. The length is passed explicitly because a string built
// from the pointer alone would end at the first zero byte.
template <typename T>
std::string Bytes(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The tags and where the exchange file has them.
struct Tag {
    // Position of the tag's first character, counted from the start of the file with the version
    // included.
    std::size_t offset;
    // Six characters; the terminating zero is not in the file.
    const char* text;
};
// Each tag closes the block before it, so an offset is the sum of all that precedes it. The
// version takes 4 bytes and the setup record 552, which puts sav001 at 556; the users block then
// starts at 562 and is 23789 long, which puts mem002 at 24351. The last tag starts at 152533 and
// ends the file at 152539. A record that changes its size moves every later offset.
constexpr Tag kTags[] = {{556, "sav001"},    {24351, "mem002"},  {53157, "trk003"}, {53414, "ftp004"},
                         {54200, "ema005"},  {54535, "con006"},  {54561, "tcp007"}, {117367, "spo008"},
                         {117481, "bar009"}, {149487, "txt010"}, {152533, "loc011"}};

// The settings a PC prepares, assembled into an exchange file by hand.
struct PcSetup {
    // The braces give each block defined bytes, so fields the sample leaves alone are the same in
    // every run.
    core::SetupRecord setup{};
    core::UsersRecord users{};
    std::array<core::TrackRecord, 100> tracks{};
    // One record only: the file carries FTP setup 0, and the device's other FTP setups have no
    // place in it.
    core::FtpSetupRecord ftp{};
    core::EmailSetupRecord email{};
    core::ContactInformation contact{};
    core::HostSetupRecord host{};
    std::array<core::SpotCodeRecord, 100> spots{};
    core::BarcodeSetupRecord barcodeSetup{};
    std::array<core::BarcodeTextRecord, 1000> barcodeTexts{};
    // Fills its place in the layout; the tests expect the load to leave the device's own identity
    // in force whatever is written here.
    core::DeviceNetworkIdentity identity{};

    // Joins the blocks in file order, each followed by its tag. The order must stay in step with
    // kTags, and a tag appended as a literal adds just its six characters. The default version,
    // 44, is the one the load accepts: 43 and 45 are both refused.
    std::string File(std::int32_t version = 44) const {
        std::string f = Bytes(version);
        f += Bytes(setup) + "sav001" + Bytes(users) + "mem002" + Bytes(tracks) + "trk003" + Bytes(ftp) + "ftp004";
        f += Bytes(email) + "ema005" + Bytes(contact) + "con006" + Bytes(host) + "tcp007" + Bytes(spots) + "spo008";
        f += Bytes(barcodeSetup) + "bar009" + Bytes(barcodeTexts) + "txt010" + Bytes(identity) + "loc011";
        return f;
    }
};

// Besides ordinary settings, the sample holds values the load has to correct: a newest vehicle
// index of 5, which must become -1, field name 7 as "Stat", which must become "Status", and an
// unused track 99 called "Other", which must become "Phantom" and in use. Entries 99 and 999 are
// the last of their tables, so a table read short would show.
std::unique_ptr<PcSetup> SamplePcSetup() {
    auto pc = std::make_unique<PcSetup>();
    SetText(pc->setup.DefaultInitials, "PCX ");
    pc->setup.LastVehicleIndex = 5;
    SetText(pc->users.fieldNames[0], "PC Field");
    SetText(pc->users.fieldNames[7], "Stat");
    pc->tracks[3].inUse = 1;
    SetText(pc->tracks[3].name, "PC3");
    pc->tracks[99].inUse = 0;
    SetText(pc->tracks[99].name, "Other");
    pc->ftp.enabled = 1;
    SetText(pc->ftp.serverName, "pc.ftp.example");
    SetText(pc->email.smtpServer, "pc.mail.example");
    SetText(pc->contact.company, "PC Company");
    SetText(pc->host.serverIpAddress, "10.9.9.9");
    pc->host.serverPort = 4000;
    pc->spots[3].count = 12;
    pc->barcodeSetup.defaultStartCode = 55;
    pc->barcodeTexts[999].inUse = 1;
    SetText(pc->barcodeTexts[999].text, "Last");
    SetText(pc->identity.hostName, "pc-host");
    return pc;
}

// A device with saved settings, vehicles on a track and a queued message.
std::unique_ptr<StoreFixture> DeviceWithInventory() {
    auto f = std::make_unique<StoreFixture>();
    f->DefineTrack(0, "201");
    core::FtpSetupRecord ftp2 = f->Settings().GetFTPSetupData(1);
    SetText(ftp2.serverName, "device.ftp2");
    f->Settings().UpdateFTPSetupData(1, ftp2);
    core::BluetoothTagSetup bt = f->Settings().GetBluetoothTagSetup();
    bt.baudRate = 19200;
    f->Settings().UpdateBluetoothTagSetup(bt);
    core::HostSetupRecord host = f->Settings().GetHostSetupData();
    SetText(host.serverIpAddress, "10.0.0.1");
    f->Settings().UpdateHostSetupData(host);  // saves
    for (int i = 0; i < 3; ++i) f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "S"), true);
    f->Vehicles().Displayed().SetDisplayedVehicle(f->Vehicles().GetRailCarData(2), false);
    core::OutputMessage m{};
    m.messageType = core::kMessageHostFile;
    SetText(m.fileToSend, "report.txt");
    m.trackIndex = 0;
    f->Write("report.txt", "the report");
    EXPECT_GE(f->store->GetOutputQueue().AddOutMessage(m), 0);
    const std::uint8_t flags[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    f->Settings().FtpStatus().UpdateFTPSetupStatus(0, flags, 1234);
    return f;
}

TEST(SetupExportTest, EverySaveOfTheSettingsWritesTheExchangeFileInItsLayout) {
    auto f = std::make_unique<StoreFixture>();
    core::HostSetupRecord host = f->Settings().GetHostSetupData();
    SetText(host.serverIpAddress, "10.0.0.7");
    f->Settings().UpdateHostSetupData(host);  // saves the settings file, and with it the export

    const std::string bytes = f->Read("importsetup.ads");
    // Stops the test on a wrong size, since substr throws when its start lies beyond the end of
    // the string.
    ASSERT_EQ(bytes.size(), 152539u);
    EXPECT_EQ(Int32At(bytes, 0), 44);
    for (const Tag& tag : kTags) EXPECT_EQ(bytes.substr(tag.offset, 6), tag.text) << tag.offset;
    const auto image = std::make_unique<core::SettingsImage>(f->Settings().GetSettingsImage());
    EXPECT_EQ(bytes.substr(4, 552), Bytes(image->setup));
    EXPECT_EQ(bytes.substr(562, 23789), Bytes(image->users));
    // Tracks are 288 bytes each. Checking the first and the last of 100 fixes both the start of
    // the table and its stride: 24357 + 100 * 288 = 53157, where trk003 stands.
    EXPECT_EQ(bytes.substr(24357, 288), Bytes(f->Tracks().GetTrackData(0)));
    EXPECT_EQ(bytes.substr(24357 + 99 * 288, 288), Bytes(f->Tracks().GetTrackData(99)));
    EXPECT_EQ(bytes.substr(53163, 251), Bytes(image->ftp[0]));
    EXPECT_EQ(bytes.substr(53420, 780), Bytes(image->email));
    EXPECT_EQ(bytes.substr(54206, 329), Bytes(image->contact));
    EXPECT_EQ(bytes.substr(54541, 20), Bytes(image->host));
    // Spot code record 1 rather than 0, so that the record size of 628 is tested as well: 54567 +
    // 100 * 628 = 117367, the place of spo008.
    EXPECT_EQ(bytes.substr(54567 + 628, 628), Bytes(f->Tracks().GetSpotCodeData(1)));
    EXPECT_EQ(bytes.substr(117373, 108), Bytes(image->barcodeSetup));
    EXPECT_EQ(bytes.substr(117487, 32000), Bytes(image->barcodeTexts));
    EXPECT_EQ(bytes.substr(149493, 3040), Bytes(image->networkIdentity));
    EXPECT_EQ(TextOf(image->host.serverIpAddress), "10.0.0.7");
    // Read and write for the owner alone; the setup record in this file includes the setup
    // password.
    EXPECT_EQ(f->ModeOf("importsetup.ads"), 0600u);
}

// The export is for the PC: the device's own run-time state in the setup record (the clean-up's time stamp,
// the newest vehicle's index) does not rewrite the 150 KB file; any setting the PC uses does, also after a
// restart, when the file on disk is what the settings are compared with.
TEST(SetupExportTest, TheExportIsWrittenWhenTheSettingsForThePcChange) {
    auto f = std::make_unique<StoreFixture>();
    f->store->LoadAtStart();
    f->DefineTrack(0, "201");
    // Brings the export up to date with the track just defined, so that a write seen in the first
    // case can only come from that case's own change.
    f->Files().SaveOptionFile();
    // Counts whole-file writes of any file, not of the export alone. A difference of 0 therefore
    // also says that the step wrote no other file whole.
    const auto exportWrites = [&] { return f->store->GetJournaledFiles().Writes().wholeFiles; };
    const struct {
        const char* what;
        // The restart runs before the file and the counter are read, so what the start itself
        // writes is not charged to the change.
        bool restartFirst;
        std::function<void()> change;
        // Whether the change must rewrite the export, exactly once.
        bool written;
    } cases[] = {
        {"the clean-up's time stamp", false,
         [&] {
             core::SetupRecord setup = f->Settings().GetSetupRecord();
             setup.LastCleanUpTime += 300;
             f->Settings().UpdateSetupRecord(setup);
         },
         false},
        {"the newest vehicle", false,
         [&] {
             f->Vehicles().AddRailCarData(StoreFixture::Vehicle("201", "S"), true);
             f->Files().SaveOptionFile();
         },
         false},
        {"the default initials", false,
         [&] {
             core::SetupRecord setup = f->Settings().GetSetupRecord();
             SetText(setup.DefaultInitials, "UP");
             f->Settings().UpdateSetupRecord(setup);
         },
         true},
        {"the unit serial number, next to the newest vehicle's index", false,
         [&] {
             core::SetupRecord setup = f->Settings().GetSetupRecord();
             // A neighbour of the index that is left out of the comparison: leaving out a few
             // bytes too many would lose this change.
             setup.UnitSerialNumber[0] = 'Q';
             f->Settings().UpdateSetupRecord(setup);
         },
         true},
        {"the contact's company", false,
         [&] {
             core::ContactInformation contact = f->Settings().GetContactInformation();
             SetText(contact.company, "Yard Co");
             f->Settings().UpdateContactInformation(contact);
         },
         true},
        {"a restart, then the time stamp", true,
         [&] {
             core::SetupRecord setup = f->Settings().GetSetupRecord();
             setup.LastCleanUpTime += 300;
             f->Settings().UpdateSetupRecord(setup);
         },
         false},
        {"a restart, then a track", true,
         [&] {
             f->DefineTrack(5, "T5");
             f->Files().SaveOptionFile();
         },
         true},
    };
    // The cases share one device and run in order, so each starts from the settings and the export
    // the earlier ones left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.restartFirst) f->Restart();
        const std::string before = f->Read("importsetup.ads");
        const std::uint64_t writes = exportWrites();
        c.change();
        const std::string after = f->Read("importsetup.ads");
        EXPECT_EQ(after != before, c.written);
        EXPECT_EQ(exportWrites() - writes, c.written ? 1u : 0u);
        const auto image = std::make_unique<core::SettingsImage>(f->Settings().GetSettingsImage());
        // Checked for the unwritten cases too: skipping a write is right only while the file still
        // matches the settings.
        EXPECT_EQ(after.substr(562, 23789), Bytes(image->users)) << "the export holds the settings in force";
        EXPECT_EQ(after.substr(54206, 329), Bytes(image->contact));
    }
}

TEST(SetupImportTest, AnExportLoadedOnAnotherDeviceGivesTheSameBlocksByteForByte) {
    auto a = std::make_unique<StoreFixture>();
    // A fixed seed makes a failure repeatable.
    std::mt19937 rng(152539);
    auto image = std::make_unique<core::SettingsImage>(a->Settings().GetSettingsImage());
    testsupport::Scramble(image->setup, rng);
    testsupport::Scramble(image->users, rng);
    // Only FTP setup 0, since the others would not survive the trip through the file.
    testsupport::Scramble(image->ftp[0], rng);
    testsupport::Scramble(image->email, rng);
    testsupport::Scramble(image->contact, rng);
    testsupport::Scramble(image->host, rng);
    testsupport::Scramble(image->barcodeSetup, rng);
    testsupport::Scramble(image->barcodeTexts, rng);
    // What the load sets itself: the fixed field names, the emptied read order; the identity is never taken.
    SetText(image->users.fieldNames[7], "Status");
    // These corrections must follow the scrambling, which would overwrite them. With them in place
    // the load has nothing left to alter, and the two exports can be compared whole.
    SetText(image->users.fieldNames[8], "Consist");
    image->setup.LastVehicleIndex = -1;
    a->Settings().SetSettingsImage(*image);
    for (core::TrackRecord& t : a->Tracks().TrackTable()) testsupport::Scramble(t, rng);
    // The load forces track 99 to these values as well, so they are set here after the table has
    // been scrambled.
    core::TrackRecord& phantom = a->Tracks().TrackTable()[99];
    phantom.inUse = 1;
    SetText(phantom.name, "Phantom");
    phantom.orientation = 0;
    for (core::SpotCodeRecord& s : a->Tracks().SpotTable()) testsupport::Scramble(s, rng);
    // Called directly because the tables above were changed in place, without an update call that
    // could save them.
    a->store->GetSetupExchange().WriteSetupExport();
    const std::string exported = a->Read("importsetup.ads");

    auto b = std::make_unique<StoreFixture>();
    b->Write("exportsetup.ads", exported);
    ASSERT_EQ(b->store->GetSetupExchange().LoadSetupImport(), core::kSetupImportLoaded);
    // The load writes a fresh export on the second device. Equality covers the identity block too,
    // which was left unscrambled because the load does not take it over.
    EXPECT_EQ(b->Read("importsetup.ads"), exported);
    const auto loaded = std::make_unique<core::SettingsImage>(b->Settings().GetSettingsImage());
    EXPECT_TRUE(testsupport::SameBytes(loaded->setup, image->setup));
    EXPECT_TRUE(testsupport::SameBytes(loaded->barcodeTexts, image->barcodeTexts));
    for (int t = 0; t < 100; ++t) {
        EXPECT_TRUE(testsupport::SameBytes(b->Tracks().TrackTable()[t], a->Tracks().TrackTable()[t])) << t;
        EXPECT_TRUE(testsupport::SameBytes(b->Tracks().SpotTable()[t], a->Tracks().SpotTable()[t])) << t;
    }
}

TEST(SetupImportTest, ASoundFileReplacesTheSetupAndEmptiesTheInventoryInMemory) {
    auto f = DeviceWithInventory();
    const int repaints = f->shell.RepaintCount();
    f->Write("exportsetup.ads", SamplePcSetup()->File());

    EXPECT_EQ(f->store->GetSetupExchange().LoadSetupImport(), core::kSetupImportLoaded);

    core::Settings& s = f->Settings();
    EXPECT_FALSE(f->Exists("exportsetup.ads"));
    EXPECT_TRUE(f->LogHas("Setup file from PC loaded"));
    EXPECT_EQ(TextOf(s.GetHostSetupData().serverIpAddress), "10.9.9.9");
    EXPECT_EQ(TextOf(s.GetSetupRecord().DefaultInitials), "PCX ");
    EXPECT_EQ(TextOf(s.GetFTPSetupData(0).serverName), "pc.ftp.example");
    EXPECT_EQ(TextOf(s.GetEmailSetupData().smtpServer), "pc.mail.example");
    EXPECT_EQ(TextOf(s.GetContactInformation().company), "PC Company");
    EXPECT_EQ(f->Tracks().GetSpotCodeData(3).count, 12);
    EXPECT_EQ(s.GetBarcodeSetupData().defaultStartCode, 55);
    EXPECT_EQ(TextOf(s.Barcodes().GetBarCodeText(999).text), "Last");
    EXPECT_EQ(f->Tracks().FindTrackIndex("PC3"), 3);
    EXPECT_EQ(f->Tracks().FindTrackIndex("201"), -1);
    EXPECT_EQ(s.GetUserName(0), "PC Field");
    // The fix-ups.
    EXPECT_EQ(s.GetUserName(7), "Status");
    EXPECT_EQ(s.GetUserName(8), "Consist");
    EXPECT_EQ(TextOf(f->Tracks().GetTrackData(99).name), "Phantom");
    EXPECT_EQ(f->Tracks().GetTrackData(99).inUse, 1);
    // What the file does not carry returns to the first-start defaults; the identity is never taken.
    EXPECT_EQ(TextOf(s.GetFTPSetupData(1).serverName), "");
    EXPECT_EQ(s.GetBluetoothTagSetup().baudRate, 9600);
    EXPECT_EQ(TextOf(s.GetDeviceNetworkIdentity().hostName), "");
    // The inventory in memory, the queue and the displayed vehicle.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f->Vehicles().RailCarTable()[i].inUse, 0);
    EXPECT_EQ(f->Tracks().GetTrackStatus(0).firstVehicle, -1);
    EXPECT_EQ(f->store->GetOutputQueue().GetOutMessageCount(), 0);
    EXPECT_EQ(f->Vehicles().Displayed().GetDisplayedVehicle().inUse, 0);
    EXPECT_GT(f->shell.RepaintCount(), repaints);
    EXPECT_EQ(s.FtpStatus().GetFTPSetupStatus(0).lastErrorTime, 0u);
    EXPECT_EQ(s.FtpStatus().GetFTPSetupStatus(0).errorFlags[2], 1);
    // The saved settings and a fresh export, both with the read order emptied.
    EXPECT_EQ(s.GetSetupRecord().LastVehicleIndex, -1);
    const std::string exported = f->Read("importsetup.ads");
    ASSERT_EQ(exported.size(), 152539u);
    EXPECT_EQ(Int32At(exported, 4 + 60), -1);
    EXPECT_EQ(exported.substr(54541, 8), "10.9.9.9");
    const std::string option = f->Read("option.ads");
    EXPECT_EQ(Int32At(option, 4 + 60), -1);
    EXPECT_EQ(option.substr(55258, 8), "10.9.9.9");
}

TEST(SetupImportTest, ImportedPasswordProtectionKeepsTheSetupLocked) {
    for (const int protection : {1, 0}) {
        auto f = DeviceWithInventory();
        auto pc = SamplePcSetup();
        pc->setup.PasswordProtection = static_cast<std::uint8_t>(protection);
        SetText(pc->setup.SetupPassword, "yard42");
        f->Write("exportsetup.ads", pc->File());
        ASSERT_EQ(f->store->GetSetupExchange().LoadSetupImport(), core::kSetupImportLoaded);
        EXPECT_EQ(f->Settings().Lock().SetupLocked(), protection == 1) << protection;
    }
}

TEST(SetupImportTest, ABadFileIsRefusedAndChangesNothing) {
    const std::string sound = SamplePcSetup()->File();
    auto withVersion = [&](std::int32_t v) {
        std::string b = sound;
        PutInt32(b, 0, v);
        return b;
    };
    std::string wrongTag = sound;
    wrongTag[117367 + 5] = 'X';
    std::string shifted = sound;
    shifted.insert(100, 1, '\0');
    shifted.pop_back();
    const struct {
        const char* name;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"version 45", withVersion(45), "Trying to read newer version of option.ads"},
        {"version 43", withVersion(43), "Trying to read older version of option.ads"},
        {"version 6", withVersion(6), "Trying to read older version of option.ads"},
        {"version -1", withVersion(-1), "Trying to read older version of option.ads"},
        {"empty", "", "Error in exportsetup.ads setup file - sav001"},
        {"version only", sound.substr(0, 4), "Error in exportsetup.ads setup file - sav001"},
        {"cut after the tracks", sound.substr(0, 53163), "Error in exportsetup.ads setup file - ftp004"},
        {"cut in the barcode texts", sound.substr(0, 130000), "Error in exportsetup.ads setup file - txt010"},
        {"cut in the last tag", sound.substr(0, 152536), "Error in exportsetup.ads setup file - loc011"},
        {"a tag damaged", wrongTag, "Error in exportsetup.ads setup file - spo008"},
        {"shifted by a byte", shifted, "Error in exportsetup.ads setup file - sav001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = DeviceWithInventory();
        f->Write("exportsetup.ads", c.bytes);
        const std::string optionBefore = f->Read("option.ads");

        EXPECT_EQ(f->store->GetSetupExchange().LoadSetupImport(), core::kSetupImportBadFile);
        EXPECT_TRUE(f->LogHas(c.line));
        EXPECT_FALSE(f->LogHas("Setup file from PC loaded"));
        EXPECT_TRUE(f->Exists("exportsetup.ads"));
        EXPECT_EQ(TextOf(f->Settings().GetHostSetupData().serverIpAddress), "10.0.0.1");
        EXPECT_EQ(TextOf(f->Settings().GetFTPSetupData(1).serverName), "device.ftp2");
        EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 3);
        EXPECT_EQ(f->store->GetOutputQueue().GetOutMessageCount(), 1);
        EXPECT_EQ(f->Settings().FtpStatus().GetFTPSetupStatus(0).lastErrorTime, 1234u);
        EXPECT_EQ(f->Read("option.ads"), optionBefore);
    }
}

// A PC tool that pads its file or ends it with a line end: the blocks are read up to the last tag and the
// rest is left with one line in the maintenance log; the file loads at start instead of being retried forever.
TEST(SetupImportTest, BytesAfterTheLastTagAreLeftUnread) {
    const struct {
        const char* name;
        std::string trailer;
        const char* line;
    } cases[] = {
        {"a line end", "\r\n", "exportsetup.ads: 2 bytes after loc011 not read"},
        {"padding", std::string(61, 'x'), "exportsetup.ads: 61 bytes after loc011 not read"},
        {"a second copy", SamplePcSetup()->File(), "exportsetup.ads: 152539 bytes after loc011 not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = DeviceWithInventory();
        f->ClearLog();
        f->Write("exportsetup.ads", SamplePcSetup()->File() + c.trailer);
        f->Restart();
        EXPECT_EQ(f->MaintLines(), (std::vector<std::string>{c.line, "Setup file from PC loaded"}));
        EXPECT_FALSE(f->Exists("exportsetup.ads"));
        EXPECT_EQ(TextOf(f->Settings().GetHostSetupData().serverIpAddress), "10.9.9.9");
        EXPECT_EQ(TextOf(f->Settings().Barcodes().GetBarCodeText(999).text), "Last");
        EXPECT_EQ(f->Read("importsetup.ads").size(), 152539u);
    }
}

TEST(SetupImportTest, NoFileIsResultOneAndChangesNothing) {
    auto f = DeviceWithInventory();
    // A missing file has a result of its own, apart from that of a bad file.
    EXPECT_EQ(f->store->GetSetupExchange().LoadSetupImport(), core::kSetupImportNoFile);
    EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 3);
    EXPECT_EQ(f->store->GetOutputQueue().GetOutMessageCount(), 1);
}

TEST(SetupImportTest, AtStartABadFileStaysAndTheSavedSettingsAreInForce) {
    auto f = DeviceWithInventory();
    // Puts the three vehicles on disk, where the restart has to find them.
    f->Files().SaveRailCarFile();
    f->Write("exportsetup.ads", SamplePcSetup()->File().substr(0, 130000));
    f->Restart();
    EXPECT_TRUE(f->LogHas("Error in exportsetup.ads setup file - txt010"));
    EXPECT_TRUE(f->Exists("exportsetup.ads"));
    EXPECT_EQ(TextOf(f->Settings().GetHostSetupData().serverIpAddress), "10.0.0.1");
    EXPECT_EQ(TextOf(f->Settings().GetFTPSetupData(1).serverName), "device.ftp2");
    EXPECT_EQ(f->Tracks().FindTrackIndex("201"), 0);
    EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 3);
}

TEST(SetupImportTest, AtStartASoundFileIsLoadedBeforeTheVehicleFile) {
    auto f = DeviceWithInventory();
    f->Files().SaveRailCarFile();
    std::unique_ptr<PcSetup> pc = SamplePcSetup();
    pc->tracks[0].inUse = 1;
    // The sample has no track "201", the one the saved vehicles stand on. Defining it at index 0
    // gives them their track again when the vehicle file is read after the import.
    SetText(pc->tracks[0].name, "201");
    f->Write("exportsetup.ads", pc->File());
    f->Restart();
    EXPECT_TRUE(f->LogHas("Setup file from PC loaded"));
    EXPECT_FALSE(f->Exists("exportsetup.ads"));
    EXPECT_EQ(TextOf(f->Settings().GetHostSetupData().serverIpAddress), "10.9.9.9");
    EXPECT_EQ(f->Vehicles().GetTrackCarCount(0), 3) << "the vehicle file is read after the import";
    // The fresh export still has the emptied read order, although the vehicles themselves came
    // back from their file.
    EXPECT_EQ(Int32At(f->Read("importsetup.ads"), 4 + 60), -1);
}

}  // namespace

// Yards North and South, a car on South's track, North current. Loaded at start, the PC's file leaves the
// yard lists to the vehicle file read after it, through a quit and the next start; loaded while running it
// empties the vehicles, and with them every yard's lists.
TEST(SetupImportTest, YardListsStayAtStartAndGoWithTheVehiclesWhileRunning) {
    constexpr int kNorth = 0;
    constexpr int kSouth = 1;
    auto f = std::make_unique<StoreFixture>(StoreFixture::Options(1, true));
    for (const char* name : {"North", "South"}) {
        core::YardRecord yard{};
        SetText(yard.name, name);
        // Pins the yard indexes that the rest of the test relies on.
        ASSERT_EQ(f->Tracks().AddYardData(yard), std::string(name) == "North" ? kNorth : kSouth);
    }
    ASSERT_EQ(f->Tracks().SelectYard(kSouth), 0);
    f->DefineTrack(0, "S1");
    const int car = f->Vehicles().AddRailCarData(StoreFixture::Vehicle("S1", "S"), true);
    // The car stays behind in South while North becomes the current yard, so the test covers lists
    // that are not those of the current yard.
    ASSERT_EQ(f->Tracks().SelectYard(kNorth), 0);
    f->DefineTrack(0, "N1");
    f->store->SaveAllFilesNow();
    ASSERT_EQ(f->Tracks().GetYardTrackStatus(kSouth, 0).firstVehicle, car);

    auto southHoldsTheCar = [&] {
        const core::TrackStatusRecord s = f->Tracks().GetYardTrackStatus(kSouth, 0);
        EXPECT_EQ(s.firstVehicle, car);
        EXPECT_EQ(s.lastVehicle, car);
        EXPECT_EQ(f->Vehicles().RailCarTable()[static_cast<std::size_t>(car)].inUse, 1);
    };
    // The device's own export serves as the PC's file: it is valid and brings no foreign settings,
    // so any change to the lists comes from the load itself.
    f->Write("exportsetup.ads", f->Read("importsetup.ads"));
    f->Restart();
    ASSERT_TRUE(f->LogHas("Setup file from PC loaded"));
    ASSERT_EQ(f->Tracks().CurrentYardIndex(), kNorth);
    southHoldsTheCar();
    f->store->SaveAllFilesNow();  // the quit
    // This start has no file to import, as the one before used it up. It shows that the quit saved
    // South's lists intact after the import.
    f->Restart();
    southHoldsTheCar();

    f->Write("exportsetup.ads", f->Read("importsetup.ads"));
    // The same content as at start, but no vehicle file is read afterwards, so the car and the
    // lists of both ends of South's track must be gone.
    ASSERT_EQ(f->store->GetSetupExchange().LoadSetupImport(), core::kSetupImportLoaded);
    EXPECT_EQ(f->Vehicles().RailCarTable()[static_cast<std::size_t>(car)].inUse, 0);
    EXPECT_EQ(f->Tracks().GetYardTrackStatus(kSouth, 0).firstVehicle, -1);
    EXPECT_EQ(f->Tracks().GetYardTrackStatus(kSouth, 0).lastVehicle, -1);
}
