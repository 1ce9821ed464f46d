#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/editions.h"
#include "core/settings/unit_serial_number.h"
#include "tests/support/settings_fixture.h"

namespace core {
namespace {

using testsupport::SettingsFixture;

// The SMTP port is 465 on purpose: it differs from the 25 and 587 that other setups get, so a test
// can tell whether a port came from the accounts or from a built-in value. The site server is a
// dotted address so that the choice between name field and address field is exercised.
MakerAccounts SiteAccounts() {
    MakerAccounts a;
    a.smtpServer = "smtp.maker.test";
    a.smtpPort = 465;
    a.replyAddress = "reader@maker.test";
    a.emailUser = "reader";
    a.emailPassword = "mailpw";
    a.sendTo = "inbox@maker.test";
    a.ftpServer = "ftp.maker.test";
    a.ftpPath = "/in";
    a.ftpUser = "up";
    a.ftpPassword = "ftppw";
    a.siteFtpServer = "192.168.7.20";
    a.siteFtpUser = "dunro";
    a.siteFtpPassword = "sitepw";
    return a;
}

// Starts from the edition's option set and applies the overrides in order, so a later text can
// change what an earlier one set. A refused override is reported with its text but does not stop
// the test, which then runs with the options applied so far.
OptionsRecord Edition(int code, std::initializer_list<const char*> overrides = {}) {
    OptionsRecord o = OptionsForEdition(code);
    for (const char* text : overrides) EXPECT_TRUE(ApplyOptionOverride(o, text, nullptr)) << text;
    return o;
}

// Writes the hook calls down as text in call order. Tests compare the whole list, so a missing,
// repeated or extra call fails just like a wrong one.
class RecordingHooks final : public SettingsTrackHooks {
  public:
    void PrepareCode9Tracks() override { calls.push_back("code 9 tracks"); }
    void ConvertCode9TrackSites() override { calls.push_back("code 9 sites"); }
    void PrepareSiteEditionTracks(int customerCode) override {
        calls.push_back("site tracks " + std::to_string(customerCode));
    }
    std::vector<std::string> calls;
};

// The expected values fit a fold that starts at 0 and, for each byte, multiplies by 257 and adds
// the byte, in unsigned 64-bit arithmetic. For 1, 2, 3 this runs 1, then 257 + 2 = 259, then 66563
// + 3 = 66566; after the eighth byte it is 74630814146384932, whose last ten digits are kept.
// Short results are not padded: 42 stays "42" and an all-zero id gives "0".
TEST(SettingsTest, UnitSerialNumberKeepsTheLastTenDigitsOfTheFoldedId) {
    struct Case {
        platform::UnitId id;
        const char* serial;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, "4146384932"},  // 74630814146384932
        {{0, 0, 0, 0, 0, 0, 0, 42}, "42"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "4018107384"},  // wraps at 64 bits
        {{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0}, "1002018872"},
    };
    for (const Case& c : cases) EXPECT_EQ(UnitSerialNumberOf(c.id), c.serial);
}

TEST(SettingsTest, GenericFirstStartDefaults) {
    SettingsFixture f(Edition(1), SiteAccounts());
    const Settings& s = *f.settings;

    const SetupRecord setup = s.GetSetupRecord();
    EXPECT_EQ(setup.ShowSentMessages, 0);
    EXPECT_EQ(TextOf(setup.DefaultInitials), "KMR ");
    EXPECT_EQ(TextOf(setup.DefaultOrientation), "West - East");
    EXPECT_EQ(setup.LastCleanUpTime, 0u);
    EXPECT_EQ(setup.LastVehicleIndex, -1);
    EXPECT_EQ(TextOf(setup.UnitSerialNumber), "");
    EXPECT_EQ(TextOf(setup.OemTransmitFolder), "");
    EXPECT_EQ(TextOf(setup.OemStatusFolder), "");
    EXPECT_EQ(setup.RunTimeBytes[0], 1);
    EXPECT_EQ(setup.RunTimeBytes[1], 1);
    EXPECT_EQ(TextOf(setup.ReaderIdentifier), "4932") << "last 4 digits of 4146384932";
    EXPECT_EQ(setup.PasswordProtection, 0);
    EXPECT_EQ(TextOf(setup.SetupPassword), "");
    EXPECT_EQ(setup.ClockSource, 2);
    EXPECT_EQ(setup.ConnectionIndex, 0);
    EXPECT_EQ(setup.VehicleReaderEnabled, 0);
    EXPECT_EQ(TextOf(setup.CurrentYard), "");

    for (int i = 0; i < 7; ++i) EXPECT_EQ(s.GetUserName(i), "User " + std::to_string(i + 1));
    for (int list = 0; list < kUserListCount; ++list) EXPECT_EQ(s.Memorized().GetUserMemorized(list, 0), "");

    const EmailSetupRecord email = s.GetEmailSetupData();
    EXPECT_EQ(TextOf(email.smtpServer), "smtp.maker.test");
    EXPECT_EQ(TextOf(email.domainName), "");
    EXPECT_EQ(TextOf(email.replyAddress), "reader@maker.test");
    EXPECT_EQ(TextOf(email.userName), "reader");
    EXPECT_EQ(TextOf(email.password), "mailpw");
    EXPECT_EQ(TextOf(email.sendTo[0]), "") << "the maker's address only with SampleSetup";
    EXPECT_EQ(email.port, 25);
    EXPECT_EQ(TextOf(email.defaultSubject), "");

    for (int i = 0; i < kFtpSetupCount; ++i) {
        const FtpSetupRecord ftp = s.GetFTPSetupData(i);
        EXPECT_EQ(ftp.enabled, 0);
        EXPECT_EQ(TextOf(ftp.serverName), "");
        EXPECT_EQ(TextOf(ftp.port), "21");
    }

    const HostSetupRecord host = s.GetHostSetupData();
    EXPECT_EQ(TextOf(host.serverIpAddress), "000.000.000.000");
    EXPECT_EQ(host.serverPort, 2101);

    const BarcodeSetupRecord barcode = s.GetBarcodeSetupData();
    EXPECT_EQ(barcode.defaultStartCode, 99);
    EXPECT_EQ(barcode.defaultBarcodeField, 0);
    EXPECT_EQ(barcode.translations, 0);
    EXPECT_EQ(s.Barcodes().GetBarCodeText(999).code, -1);
    EXPECT_EQ(s.Barcodes().FindFreeBarCodeText(), 0);

    const BluetoothTagSetup bt = s.GetBluetoothTagSetup();
    EXPECT_EQ(bt.enabled, 0);
    EXPECT_EQ(bt.baudRate, 9600);
    EXPECT_EQ(bt.stopBits, 0);
    EXPECT_EQ(bt.byteSize, 8);
    EXPECT_EQ(bt.parity, 0);
    EXPECT_EQ(bt.port, 2);
    EXPECT_EQ(bt.eventCharacter, 10);
    EXPECT_EQ(bt.messageCounter, 0);

    const NetworkTagSetup net = s.GetNetworkTagSetup();
    EXPECT_EQ(TextOf(net.ipAddress), "000.000.000.000");
    EXPECT_EQ(net.port, 4201);
    EXPECT_EQ(net.messageCounter, 0);

    const ReportColumnList columns = s.GetReportColumnList();
    const char* names[] = {"Vehicle ID", "Time Read",    "Type",   "Maint 1",   "Maint 2", "User 1",  "User 2",
                           "User 3",     "User 4",       "User 5", "User 6",    "User 7",  "Status",  "Consist",
                           "Comments",   "Manual Entry", "Track",  "Spot Name", "Spot",    "Position"};
    for (int i = 0; i < kReportColumnCount; ++i) {
        EXPECT_EQ(columns.entries[i].enabled, 1);
        EXPECT_EQ(TextOf(columns.entries[i].name), names[i]);
        EXPECT_EQ(columns.orders[i], -1);
    }

    EXPECT_FALSE(s.Lock().SetupLocked());
    EXPECT_EQ(f.store.optionSaves, 0) << "the defaults save nothing";
    EXPECT_TRUE(f.MaintLines().empty());
}

// One option changes two things: the maker's address becomes the first recipient, and the port
// moves from 25 to 587. The account's 465 is again not used.
TEST(SettingsTest, SampleSetupSendsToTheMakerOnPort587) {
    SettingsFixture f(Edition(1, {"SampleSetup=1"}), SiteAccounts());
    const EmailSetupRecord email = f.settings->GetEmailSetupData();
    EXPECT_EQ(TextOf(email.sendTo[0]), "inbox@maker.test");
    EXPECT_EQ(email.port, 587);
}

TEST(SettingsTest, ReaderIdentifierAndSerialWithoutAUnitId) {
    // No device services: the unit is not asked, the stored number stays, the setup is still saved.
    SettingsFixture quiet(Edition(1, {"NoDeviceServices=1"}));
    Settings& s = *quiet.settings;
    EXPECT_EQ(TextOf(s.GetSetupRecord().ReaderIdentifier), "");
    // This copy is used again for the second fixture below, where its non-empty number makes the
    // clearing visible.
    SetupRecord setup = s.GetSetupRecord();
    SetText(setup.UnitSerialNumber, "5550001111");
    s.UpdateSetupRecord(setup);
    s.UpdateUnitSerialNumber();
    EXPECT_EQ(TextOf(s.GetSetupRecord().UnitSerialNumber), "5550001111");
    // One save comes from UpdateSetupRecord and one from UpdateUnitSerialNumber, which saves even
    // though the number did not change.
    EXPECT_EQ(quiet.store.optionSaves, 2);

    // A unit id that cannot be read empties the number.
    SettingsFixture noId(Edition(1), {}, std::nullopt);
    Settings& t = *noId.settings;
    EXPECT_EQ(TextOf(t.GetSetupRecord().ReaderIdentifier), "");
    // Puts a number in place first; otherwise the empty result would also be seen if the update
    // did nothing.
    t.UpdateSetupRecord(setup);
    t.UpdateUnitSerialNumber();
    EXPECT_EQ(TextOf(t.GetSetupRecord().UnitSerialNumber), "");

    SettingsFixture short_(Edition(1), {}, platform::UnitId{0, 0, 0, 0, 0, 0, 0, 42});
    EXPECT_EQ(TextOf(short_.settings->GetSetupRecord().ReaderIdentifier), "42") << "all digits when fewer than 4";
    short_.settings->UpdateUnitSerialNumber();
    EXPECT_EQ(TextOf(short_.settings->GetSetupRecord().UnitSerialNumber), "42");
}

TEST(SettingsTest, LoadingEditionNamesItsFieldsAndOffersYesAndNo) {
    SettingsFixture f(Edition(6));
    Settings& s = *f.settings;
    const char* names[] = {"Load Time", "Ok Load",     "Reason No", "AntiFreeze", "Dust",
                           "Loaded",    "Destination", "Status",    "Consist"};
    auto expectCode6 = [&] {
        for (int i = 0; i < 9; ++i) EXPECT_EQ(s.GetUserName(i), names[i]) << i;
        for (int list : {1, 3, 4, 5}) {
            EXPECT_EQ(s.Memorized().GetUserMemorized(list, 0), "No") << list;
            EXPECT_EQ(s.Memorized().GetUserMemorized(list, 1), "Yes") << list;
            EXPECT_EQ(s.Memorized().GetUserMemorized(list, 2), "") << list;
        }
        for (int list : {0, 2, 6}) EXPECT_EQ(s.Memorized().GetUserMemorized(list, 0), "") << list;
    };
    expectCode6();

    // A file that renamed the fields gets the edition's names back; added values stay.
    s.UpdateUserName(1, "Renamed");
    s.UpdateUserName(7, "Stat");
    s.Memorized().AddMemorizedUser(1, "Maybe");
    const SettingsImage saved = s.GetSettingsImage();
    s.ApplyFirstStartDefaults();
    s.SetSettingsImage(saved);
    s.ApplyLoadFixUps(44);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.GetUserName(i), names[i]) << i;
    EXPECT_EQ(s.Memorized().GetUserMemorized(1, 0), "Maybe");
    EXPECT_EQ(s.Memorized().GetUserMemorized(1, 1), "No");
    EXPECT_EQ(s.Memorized().GetUserMemorized(1, 2), "Yes");
}

TEST(SettingsTest, SevenTrackSiteGetsTheSiteFtpSetupAndItsTracks) {
    SettingsFixture f(Edition(9), SiteAccounts());
    Settings& s = *f.settings;
    RecordingHooks hooks;
    // The recorder is attached after construction, so it has missed the defaults applied there.
    // They are applied once more, which gives exactly one recorded call.
    s.SetTrackHooks(&hooks);
    s.ApplyFirstStartDefaults();

    const FtpSetupRecord site = s.GetFTPSetupData(1);
    EXPECT_EQ(site.enabled, 1);
    EXPECT_EQ(TextOf(site.serverName), "") << "a dotted address goes to the address field";
    EXPECT_EQ(TextOf(site.ipAddress), "192.168.7.20");
    EXPECT_EQ(TextOf(site.userName), "dunro");
    EXPECT_EQ(TextOf(site.password), "sitepw");
    EXPECT_EQ(TextOf(site.port), "21");
    for (int i : {0, 2, 3}) EXPECT_EQ(s.GetFTPSetupData(i).enabled, 0) << i;
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"code 9 tracks"}));

    // An option file older than version 12 is converted; a newer one is left as it is.
    FtpSetupRecord off = site;
    // Switching the setup off makes the conversion visible: a file that needs converting turns it
    // on again, a newer one leaves the user's choice alone.
    off.enabled = 0;
    s.UpdateFTPSetupData(1, off);
    hooks.calls.clear();
    // Version 12 is the first that is not converted and 11 the last that is, so this pair pins
    // both sides of the limit. A load asks for the site conversion, not for the track preparation
    // that the defaults ask for.
    s.ApplyLoadFixUps(12);
    EXPECT_EQ(s.GetFTPSetupData(1).enabled, 0);
    EXPECT_TRUE(hooks.calls.empty());
    s.ApplyLoadFixUps(11);
    EXPECT_EQ(s.GetFTPSetupData(1).enabled, 1);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"code 9 sites"}));
}

// Edition code 9 alone is not enough to enable the setup at index 1; without a site server in the
// accounts it stays off, and so does not point at an empty address.
TEST(SettingsTest, SevenTrackSiteWithoutASiteAccountLeavesFtpSetupTwoOff) {
    SettingsFixture f(Edition(9));
    EXPECT_EQ(f.settings->GetFTPSetupData(1).enabled, 0);
    EXPECT_EQ(TextOf(f.settings->GetFTPSetupData(1).ipAddress), "");
}

// The same preparation runs once for the defaults and once for the load, giving two equal calls.
// The load uses version 44, the newest tested here, so these calls do not depend on an old file,
// unlike the code 9 conversion.
TEST(SettingsTest, SiteEditionsPrepareTheirTracksAfterDefaultsAndLoads) {
    for (int code : {12, 13, 14, 15}) {
        SettingsFixture f(Edition(code));
        RecordingHooks hooks;
        f.settings->SetTrackHooks(&hooks);
        f.settings->ApplyFirstStartDefaults();
        f.settings->ApplyLoadFixUps(44);
        const std::string call = "site tracks " + std::to_string(code);
        EXPECT_EQ(hooks.calls, (std::vector<std::string>{call, call}));
    }
    SettingsFixture generic(Edition(1));
    RecordingHooks hooks;
    generic.settings->SetTrackHooks(&hooks);
    generic.settings->ApplyFirstStartDefaults();
    // Even an old version triggers no hook in the generic edition: the edition code decides first.
    generic.settings->ApplyLoadFixUps(3);
    EXPECT_TRUE(hooks.calls.empty());
}

TEST(SettingsTest, LoadFixUpsConvertOlderVersions) {
    struct Case {
        int version;
        bool passwordKept;
        bool connectionKept;
        bool vehicleReaderKept;
        bool yardKept;
        bool byteKept;
    };
    const Case cases[] = {
        {3, false, false, false, false, false}, {6, false, false, false, false, false},
        {7, true, false, false, false, false},  {9, true, false, false, false, false},
        {10, true, true, false, false, false},  {40, true, true, false, false, false},
        {41, true, true, true, false, false},   {42, true, true, true, true, false},
        {43, true, true, true, true, true},     {44, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SettingsFixture f;
        Settings& s = *f.settings;
        SettingsImage image = s.GetSettingsImage();
        SetupRecord& setup = image.setup;
        setup.PasswordProtection = 1;
        SetText(setup.SetupPassword, "pw");
        setup.ClockSource = 0;
        setup.ConnectionIndex = 2;
        setup.VehicleReaderEnabled = 1;
        SetText(setup.CurrentYard, "East");
        setup.AfterCurrentYard = 7;
        SetText(image.users.fieldNames[7], "garbage");
        SetText(image.users.fieldNames[8], "");
        s.SetSettingsImage(image);
        s.ApplyLoadFixUps(c.version);

        const SetupRecord after = s.GetSetupRecord();
        EXPECT_EQ(after.PasswordProtection, c.passwordKept ? 1 : 0) << c.version;
        EXPECT_EQ(TextOf(after.SetupPassword), c.passwordKept ? "pw" : "") << c.version;
        EXPECT_EQ(after.ClockSource, c.passwordKept ? 0 : 2) << c.version;
        EXPECT_EQ(s.Lock().SetupLocked(), c.passwordKept) << c.version;
        EXPECT_EQ(after.ConnectionIndex, c.connectionKept ? 2 : 0) << c.version;
        EXPECT_EQ(after.VehicleReaderEnabled, c.vehicleReaderKept ? 1 : 0) << c.version;
        EXPECT_EQ(TextOf(after.CurrentYard), c.yardKept ? "East" : "") << c.version;
        EXPECT_EQ(after.AfterCurrentYard, c.byteKept ? 7 : 0) << c.version;
        EXPECT_EQ(s.GetUserName(7), "Status") << c.version;
        EXPECT_EQ(s.GetUserName(8), "Consist") << c.version;
        EXPECT_EQ(f.store.optionSaves, 0);
    }
}

// The defaults leave both bytes at 1, so the zeros read here can only come from the clearing.
TEST(SettingsTest, RunTimeBytesAreClearedAtStart) {
    SettingsFixture f;
    f.settings->ClearRunTimeBytes();
    const SetupRecord setup = f.settings->GetSetupRecord();
    EXPECT_EQ(setup.RunTimeBytes[0], 0);
    EXPECT_EQ(setup.RunTimeBytes[1], 0);
}

TEST(SettingsTest, ImageRoundTripKeepsEveryByte) {
    SettingsFixture f;
    Settings& s = *f.settings;
    SettingsImage image = s.GetSettingsImage();
    // Reserved bytes are carried unchanged: fill every block with a pattern and read it back.
    int seed = 0;
    // The seed grows by one per block, so neighbouring blocks get different patterns and mixed-up
    // blocks are noticed: the first begins 3, 10, 17, the second 4, 11, 18. The narrowing cast
    // lets the values wrap at 256. Going through unsigned char is what the language allows for
    // writing the raw bytes of any object.
    auto fill = [&](auto& block) {
        auto* bytes = reinterpret_cast<unsigned char*>(&block);
        for (std::size_t i = 0; i < sizeof block; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3 + seed);
        ++seed;
    };
    fill(image.setup);
    fill(image.users);
    fill(image.ftp);
    fill(image.email);
    fill(image.contact);
    fill(image.host);
    fill(image.barcodeSetup);
    fill(image.barcodeTexts);
    fill(image.networkIdentity);
    fill(image.reportColumns);
    fill(image.bluetooth);
    fill(image.network);
    // The patterns are not sensible settings, yet they have to come back as they went in: setting
    // an image neither checks nor corrects values. Corrections are left to the fix-ups.
    s.SetSettingsImage(image);
    const SettingsImage back = s.GetSettingsImage();
    // Compares raw bytes, so reserved fields and any padding count as well; comparing field by
    // field would miss them.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_TRUE(same(image.setup, back.setup));
    EXPECT_TRUE(same(image.users, back.users));
    EXPECT_TRUE(same(image.ftp, back.ftp));
    EXPECT_TRUE(same(image.email, back.email));
    EXPECT_TRUE(same(image.contact, back.contact));
    EXPECT_TRUE(same(image.host, back.host));
    EXPECT_TRUE(same(image.barcodeSetup, back.barcodeSetup));
    EXPECT_TRUE(same(image.barcodeTexts, back.barcodeTexts));
    EXPECT_TRUE(same(image.networkIdentity, back.networkIdentity));
    EXPECT_TRUE(same(image.reportColumns, back.reportColumns));
    EXPECT_TRUE(same(image.bluetooth, back.bluetooth));
    EXPECT_TRUE(same(image.network, back.network));
    EXPECT_TRUE(same(image.setup, s.GetSetupRecord()));
    EXPECT_EQ(f.store.optionSaves, 0);
}

// These setups are made for sending to the maker and stay apart from the customer's records. Here
// the account's port 465 is used, and the recipient is filled in without the SampleSetup option.
TEST(SettingsTest, BuiltInMakerSetupsComeFromTheAccounts) {
    SettingsFixture f(Edition(1), SiteAccounts());
    const FtpSetupRecord ftp = f.settings->GetMakerFTPSetupData();
    EXPECT_EQ(ftp.enabled, 1);
    EXPECT_EQ(TextOf(ftp.serverName), "ftp.maker.test");
    EXPECT_EQ(TextOf(ftp.ipAddress), "");
    EXPECT_EQ(TextOf(ftp.port), "21");
    EXPECT_EQ(TextOf(ftp.path), "/in");
    EXPECT_EQ(TextOf(ftp.userName), "up");
    EXPECT_EQ(TextOf(ftp.password), "ftppw");

    const EmailSetupRecord email = f.settings->GetMakerEmailSetupData();
    EXPECT_EQ(TextOf(email.smtpServer), "smtp.maker.test");
    EXPECT_EQ(TextOf(email.replyAddress), "reader@maker.test");
    EXPECT_EQ(TextOf(email.userName), "reader");
    EXPECT_EQ(TextOf(email.password), "mailpw");
    EXPECT_EQ(TextOf(email.sendTo[0]), "inbox@maker.test");
    EXPECT_EQ(email.port, 465);

    SettingsFixture none;
    EXPECT_EQ(none.settings->GetMakerFTPSetupData().enabled, 0) << "no maker server, nothing to send to";
    EXPECT_EQ(TextOf(none.settings->GetMakerEmailSetupData().smtpServer), "");
    // Without accounts the port is 587, while the server name stays empty.
    EXPECT_EQ(none.settings->GetMakerEmailSetupData().port, 587);
}

TEST(SettingsTest, FrequencyTableAndCommands) {
    SettingsFixture f;
    Settings& s = *f.settings;
    struct Case {
        int index;
        const char* channel;
        const char* frequency;
        const char* command;
        int allowed;
    };
    const Case cases[] = {
        {0, "00", "902", "0A8", 1},   {1, "01", "902.5", "0A8", 1},  {4, "04", "904", "0B0", 1},
        {5, "05", "904.5", "0B0", 0}, {15, "0F", "909.5", "0C4", 0}, {16, "10", "910", "0C8", 1},
        {26, "1A", "915", "0DC", 1},  {39, "27", "921.5", "0F4", 1}, {40, "28", "922", "0F8", 0},
        {52, "34", "928", "110", 0},
    };
    for (const Case& c : cases) {
        const FrequencyEntry e = s.Readers().GetFrequencyCommands(c.index);
        EXPECT_EQ(e.flag, 1) << c.index;
        EXPECT_EQ(TextOf(e.channel), c.channel) << c.index;
        EXPECT_EQ(TextOf(e.frequency), c.frequency) << c.index;
        EXPECT_EQ(TextOf(e.command), c.command) << c.index;
        EXPECT_EQ(e.allowed, c.allowed) << c.index;
    }
    EXPECT_TRUE(f.MaintLines().empty());

    // Outside the table: a Data Trap and entry 0 as it stands, without a command filled in.
    SettingsFixture g;
    const FrequencyEntry bad = g.settings->Readers().GetFrequencyCommands(53);
    EXPECT_EQ(TextOf(bad.frequency), "902");
    EXPECT_EQ(TextOf(bad.command), "");
    g.settings->Readers().GetFrequencyCommands(-1);
    EXPECT_EQ(g.MaintLines(), (std::vector<std::string>{
                                  SettingsFixture::TrapLine("Message index error - GetFrequencyCommands", 53, 0),
                                  SettingsFixture::TrapLine("Message index error - GetFrequencyCommands", -1, 0)}));
}

TEST(SettingsTest, ReaderDataFirstReaderEnabledAndSaveOnRequest) {
    SettingsFixture f;
    Settings& s = *f.settings;
    EXPECT_EQ(s.Readers().GetReaderData(0).enabled, 1);
    EXPECT_EQ(s.Readers().GetReaderData(1).enabled, 0);

    ReaderDataRecord r = s.Readers().GetReaderData(1);
    SetText(r.serial, "SN123");
    r.versionNumber = 412;
    s.Readers().UpdateReaderData(1, r, false);
    EXPECT_EQ(f.store.optionSaves, 0);
    s.Readers().UpdateReaderData(1, r, true);
    EXPECT_EQ(f.store.optionSaves, 1);
    EXPECT_EQ(TextOf(s.Readers().GetReaderData(1).serial), "SN123");
    EXPECT_EQ(s.Readers().GetReaderData(1).versionNumber, 412);

    s.Readers().UpdateReaderData(2, r, true);
    EXPECT_EQ(f.store.optionSaves, 1);
    EXPECT_EQ(s.Readers().GetReaderData(2).enabled, 1) << "entry 0";
    EXPECT_EQ(f.MaintLines(),
              (std::vector<std::string>{SettingsFixture::TrapLine("Message index error - UpdateReaderData", 2, 0),
                                        SettingsFixture::TrapLine("Message index error - GetReaderData", 2, 0)}));
}

TEST(SettingsTest, FtpSetupsAndTheirStatus) {
    SettingsFixture f;
    Settings& s = *f.settings;
    FtpSetupRecord ftp = s.GetFTPSetupData(3);
    ftp.enabled = 1;
    SetText(ftp.serverName, "ftp.yard.test");
    s.UpdateFTPSetupData(3, ftp);
    EXPECT_EQ(f.store.optionSaves, 1);
    EXPECT_EQ(TextOf(s.GetFTPSetupData(3).serverName), "ftp.yard.test");

    FtpSetupRecord first = s.GetFTPSetupData(0);
    SetText(first.serverName, "first");
    s.UpdateFTPSetupData(0, first);
    s.UpdateFTPSetupData(4, ftp);
    s.UpdateFTPSetupData(-1, ftp);
    EXPECT_EQ(f.store.optionSaves, 2);
    EXPECT_EQ(TextOf(s.GetFTPSetupData(4).serverName), "first");

    const std::uint8_t flags[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    s.FtpStatus().UpdateFTPSetupStatus(2, flags, 1234u);
    EXPECT_EQ(s.FtpStatus().GetFTPSetupStatus(2).errorFlags[2], 1);
    EXPECT_EQ(s.FtpStatus().GetFTPSetupStatus(2).lastErrorTime, 1234u);
    EXPECT_EQ(s.FtpStatus().GetFTPSetupStatus(0).lastErrorTime, 0u);
    s.FtpStatus().UpdateFTPSetupStatus(4, flags, 99u);
    EXPECT_EQ(s.FtpStatus().GetFTPSetupStatus(5).lastErrorTime, 0u) << "entry 0";

    // The maker's entry stands apart from the four.
    const std::uint8_t makerFlags[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    s.FtpStatus().UpdateMakerFTPSetupStatus(makerFlags, 777u);
    EXPECT_EQ(s.FtpStatus().GetMakerFTPSetupStatus().errorFlags[1], 1);
    EXPECT_EQ(s.FtpStatus().GetMakerFTPSetupStatus().lastErrorTime, 777u);
    for (int i = 0; i < kFtpSetupCount; ++i) EXPECT_NE(s.FtpStatus().GetFTPSetupStatus(i).lastErrorTime, 777u);
    EXPECT_EQ(f.store.optionSaves, 2) << "status is never saved";

    EXPECT_EQ(f.MaintLines(), (std::vector<std::string>{
                                  SettingsFixture::TrapLine("Index error - UpdateFTPSetupData", 4, 0),
                                  SettingsFixture::TrapLine("Index error - UpdateFTPSetupData", -1, 0),
                                  SettingsFixture::TrapLine("Index error - GetFTPSetupData", 4, 0),
                                  SettingsFixture::TrapLine("Index error - UpdateFTPSetupStatus", 4, 0),
                                  SettingsFixture::TrapLine("Index error - GetFTPSetupStatus", 5, 0),
                              }));
}

TEST(SettingsTest, BarcodeTextsFindByCodeNumber) {
    SettingsFixture f;
    Settings& s = *f.settings;
    auto add = [&](int index, int code, const char* text, int inUse = 1) {
        BarcodeTextRecord r{};
        r.inUse = static_cast<std::uint8_t>(inUse);
        r.code = code;
        SetText(r.text, text);
        s.Barcodes().UpdateBarCodeText(index, r);
    };
    add(0, 12, "Twelve");
    add(1, 0, "Zero");
    add(2, 555, "Old", 0);
    add(999, 99999, "Last");
    EXPECT_EQ(f.store.optionSaves, 4);

    struct Case {
        const char* text;
        int index;
    };
    const Case cases[] = {
        {"12", 0},      {"00012", 0}, {" 12", 0}, {"12abc", 0}, {"0", 1},  {"00000", 1},       {"555", -1},
        {"99999", 999}, {"13", -1},   {"", -1},   {"abc", -1},  {"-", -1}, {"4294967308", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(s.Barcodes().FindBarCodeText(c.text), c.index) << "\"" << c.text << "\"";

    EXPECT_EQ(s.Barcodes().FindFreeBarCodeText(), 2);
    for (int i = 0; i < kBarcodeTextCount; ++i) add(i, i, "x");
    EXPECT_EQ(s.Barcodes().FindFreeBarCodeText(), -1);

    add(1000, 1, "bad");
    EXPECT_EQ(s.Barcodes().GetBarCodeText(-5).code, 0) << "entry 0";
    EXPECT_EQ(f.MaintLines(),
              (std::vector<std::string>{SettingsFixture::TrapLine("Index error - UpdateBarCodeText", 1000, 0),
                                        SettingsFixture::TrapLine("Index error - GetBarCodeText", -5, 0)}));
}

// Each case stores back the record it has just read, so the content stays the same and only the
// saving is measured. The save happens whether or not anything changed.
TEST(SettingsTest, WholeRecordUpdatesSaveWhereTheyShould) {
    SettingsFixture f;
    Settings& s = *f.settings;
    struct Case {
        const char* name;
        std::function<void()> update;
        bool saves;
    };
    const Case cases[] = {
        {"setup", [&] { s.UpdateSetupRecord(s.GetSetupRecord()); }, true},
        {"users", [&] { s.UpdateUsersRecord(s.GetUsersRecord()); }, true},
        {"email", [&] { s.UpdateEmailSetupData(s.GetEmailSetupData()); }, true},
        {"contact", [&] { s.UpdateContactInformation(s.GetContactInformation()); }, true},
        {"host", [&] { s.UpdateHostSetupData(s.GetHostSetupData()); }, true},
        {"identity", [&] { s.UpdateDeviceNetworkIdentity(s.GetDeviceNetworkIdentity()); }, true},
        {"barcode", [&] { s.UpdateBarcodeSetupData(s.GetBarcodeSetupData()); }, true},
        {"bluetooth", [&] { s.UpdateBluetoothTagSetup(s.GetBluetoothTagSetup()); }, false},
        {"network", [&] { s.UpdateNetworkTagSetup(s.GetNetworkTagSetup()); }, false},
        {"columns", [&] { s.UpdateReportColumnList(s.GetReportColumnList()); }, false},
    };
    for (const Case& c : cases) {
        // Counts are compared with the value before the call, so a case does not depend on those
        // that ran earlier.
        const int before = f.store.optionSaves;
        c.update();
        EXPECT_EQ(f.store.optionSaves - before, c.saves ? 1 : 0) << c.name;
    }

    ContactInformation contact = s.GetContactInformation();
    SetText(contact.company, "Halvex Rail");
    s.UpdateContactInformation(contact);
    EXPECT_EQ(TextOf(s.GetContactInformation().company), "Halvex Rail");
    NetworkTagSetup net = s.GetNetworkTagSetup();
    net.messageCounter = 9999;
    s.UpdateNetworkTagSetup(net);
    // The network setup does not trigger a save by itself but is part of the image, so the new
    // counter is there when the image is next taken.
    EXPECT_EQ(s.GetSettingsImage().network.messageCounter, 9999);
}

TEST(SettingsTest, LogsReadTheirSettingsFromTheStore) {
    SettingsFixture f(Edition(4, {"ShowDebugMessages=1"}));
    Settings& s = *f.settings;
    SetupRecord setup = s.GetSetupRecord();
    SetText(setup.OemStatusFolder, "/tmp/oem");
    SetText(setup.UnitSerialNumber, "1234567890");
    SetText(setup.ReaderIdentifier, "R7");
    s.UpdateSetupRecord(setup);
    const LogSettings log = s.GetLogSettings();
    EXPECT_TRUE(log.showDebugMessages);
    EXPECT_TRUE(log.generateOemTagDataFile);
    EXPECT_EQ(log.customerCode, 4);
    EXPECT_EQ(log.oemStatusFolder, "/tmp/oem");
    EXPECT_EQ(log.unitSerialNumber, "1234567890");
    EXPECT_EQ(log.readerIdentifier, "R7");

    // A Data Trap reads the settings while reporting, so the store must not hold its lock then.
    s.Barcodes().GetBarCodeText(1000);
    ASSERT_TRUE(f.shell.LastBox().has_value());
    EXPECT_EQ(f.shell.LastBox()->caption, "Data Trap");
}

// Workers copy records while the user-interface thread stores new ones: every copy is one whole record.
TEST(SettingsTest, WorkersNeverSeeAHalfStoredRecord) {
    SettingsFixture f;
    Settings& s = *f.settings;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    // Looks at bytes spread over the record: the start of the server name, of each recipient and
    // of the subject, and the port. A copy taken halfway through a store would mix two letters in
    // these places.
    auto sameByteEverywhere = [](const EmailSetupRecord& e) {
        const char first = e.smtpServer[0];
        for (const auto& to : e.sendTo) {
            if (to[0] != first) return false;
        }
        return e.defaultSubject[0] == first && e.port == first;
    };
    // Fills the record with one letter, 'A' for round 0 up to 'Z' for round 25 and then again from
    // 'A'. The port is set separately because the fill would give a wider integer a repeated-byte
    // value instead of the letter's own.
    auto store = [&](int round) {
        EmailSetupRecord e{};
        const char c = static_cast<char>('A' + round % 26);
        std::memset(&e, c, sizeof e);
        e.port = c;
        s.UpdateEmailSetupData(e);
        // Reading, changing and storing are separate steps with no lock across them. No update
        // gets lost because this one thread does all the storing.
        SetupRecord setup = s.GetSetupRecord();
        setup.LastVehicleIndex = round;
        s.UpdateSetupRecord(setup);
    };
    // Has to run before the workers start. The default email record has port 25, which does not
    // match its text bytes, so a worker reading it would count it as torn.
    store(0);
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&] {
            // Workers count problems in atomics and leave the checking to the main thread. The
            // image and log settings are read as well, to put those larger copies in competition
            // with the stores.
            while (!stop.load()) {
                if (!sameByteEverywhere(s.GetEmailSetupData())) ++torn;
                (void)s.GetSettingsImage().setup.LastVehicleIndex;
                (void)s.GetLogSettings();
                ++reads;
            }
        });
    }
    // Goes on until at least 1999 rounds are stored and 100 reads are done. Without the second
    // condition a slow start of the workers could let the test pass with hardly any overlap.
    for (int round = 1; round < 2000 || reads.load() < 100; ++round) store(round);
    // Must come before the joins, because the workers leave their loop only when they see it.
    stop = true;
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GE(reads.load(), 100);
}

}  // namespace
}  // namespace core
