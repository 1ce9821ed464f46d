#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/maker_accounts.h"
#include "core/store/store.h"
#include "core/text/text_helpers.h"
#include "platform/data_folder.h"
#include "program/menu_commands.h"
#include "tests/comm/pty_device.h"
#include "tests/ui/setup_fixture.h"

namespace setuptest {
namespace {

namespace menu = program::menu;
using core::TextOf;

// One way through "Communications Setup" to a dialog: the buttons pressed to reach it.
using Path = std::vector<std::string>;
// These names double as button texts, so a path must spell each button exactly as the dialog shows
// it.
const Path kHost = {"Corvane TCP/IP Setup"};
const Path kEmail = {"Email Setup"};
const Path kAddresses = {"Email Addresses"};
const Path kSubject = {"Email Default Subject"};
// Two levels deep, and therefore closed with two Finish answers. The button's 2 is index 1 in the
// settings.
const Path kFtp2 = {"FTP Server Setup", "FTP Server Setup 2"};
const Path kClock = {"Automatic Clock Update"};
const Path kBluetooth = {"Bluetooth Tag Transmit"};
const Path kNetwork = {"Network Tag Transmit"};

// Queues the presses that open the dialog at the path; `answers` then answer it (and what it opens), and the
// dialogs on the way are closed with Finish.
void Through(SetupFixture& s, const Path& path, const std::function<void()>& answers) {
    // Nothing opens yet: this only fills the queue, and `answers` is called at once to add its own
    // part in the middle. For kFtp2 the queue becomes two presses, the answers, then Finish for
    // the server list and Finish for Communications Setup. The answers must therefore leave the
    // innermost dialog closed, or the closing presses go to the wrong one.
    for (const std::string& button : path) s.Answer(button);
    answers();
    for (std::size_t i = 0; i < path.size(); ++i) s.Answer("Finish");
}

TEST(CommunicationsSetupTest, EachDialogsChecksRunInOrderAndTheFirstFailureStoresNothing) {
    struct Case {
        const Path* path;
        // Controls by name with the text to enter; one that is not listed keeps what the dialog
        // opened with. The first entry is also the one compared after the refusal, so the list may
        // not be empty.
        std::vector<Fill> fills;
        const char* refusal;
        const char* caption;
    };
    const Case cases[] = {
        {&kHost, {{"Server IP Address", "10.0.0"}, {"Server Port", "21x"}}, "Invalid Server IP Address", "Status"},
        {&kHost, {{"Server IP Address", "10.0.0.256"}}, "Invalid Server IP Address", "Status"},
        {&kHost, {{"Server IP Address", ""}}, "Invalid Server IP Address", "Status"},
        {&kHost,
         {{"Server IP Address", "10.0.0.5"}, {"Server Port", "21x"}},
         "Server Port must be all digits",
         "Status"},
        {&kHost, {{"Server IP Address", "10.0.0.5"}, {"Server Port", ""}}, "Server Port must be all digits", "Status"},
        {&kHost,
         {{"Server IP Address", "10.0.0.5"}, {"Server Port", "5001"}},
         "Server Port must be between 0 and 5,000",
         "Status"},
        {&kEmail,
         {{"SMTP Server", "mail.yard"}, {"Port", "25a"}},
         "Port must contain all digits.",
         "Email Server Setup"},
        {&kEmail, {{"Port", ""}}, "Port must contain all digits.", "Email Server Setup"},
        {&kFtp2,
         {{"Enabled", "1"}, {"Server Name", "ftp.yard"}, {"IP Address", "10.1.2"}, {"Listening Port", "x"}},
         "Invalid FTP Server IP Address",
         "Status"},
        {&kFtp2,
         {{"Enabled", "1"}, {"Server Name", "ftp.yard"}, {"IP Address", "10.1.2.3"}, {"Listening Port", "x"}},
         "You should not have both an FTP Server and an IP Address.  It should be just one or the other.",
         "Status"},
        {&kFtp2,
         {{"Enabled", "1"}, {"Server Name", "ftp.yard"}, {"Listening Port", "2l"}},
         "Server Port must be all digits",
         "Status"},
        {&kFtp2,
         {{"Enabled", "1"}, {"IP Address", "10.1.2.3"}, {"Listening Port", "5001"}},
         "Listening Port must be between 0 and 5,000",
         "Status"},
        {&kFtp2,
         {{"IP Address", "10.1.2"}, {"TLS CA File", "/etc/yard/ca.pem\nservice_code=1"}},
         "Invalid FTP Server IP Address",
         "Status"},
        {&kFtp2,
         {{"TLS CA File", "/etc/yard/ca.pem\nservice_code=1"}},
         "The TLS CA File name cannot hold control characters.",
         "Status"},
        {&kClock,
         {{"Corvane Software", "1"}, {"National Institute of Standards", "1"}},
         "You cannot select more than one method for updating the clock.",
         "Automatic Clock Update"},
        {&kBluetooth, {{"Port", ""}}, "There must be an entry in the Port field", "Bluetooth Comm Port"},
        {&kBluetooth, {{"Port", "a"}}, "The port must be all digits", "Bluetooth Comm Port"},
        {&kBluetooth, {{"Port", "10"}}, "The port must be between 0 and 9", "Bluetooth Comm Port"},
        {&kNetwork, {{"Port", ""}, {"IP Address", ""}}, "There must be an entry in the Port field", "TCP/IP Tag Setup"},
        {&kNetwork, {{"Port", "12a"}}, "The port must be all digits", "TCP/IP Tag Setup"},
        {&kNetwork, {{"Port", "10000"}, {"IP Address", ""}}, "The port must be between 0 and 9999", "TCP/IP Tag Setup"},
        {&kNetwork,
         {{"Port", "9999"}, {"IP Address", ""}},
         "There must be an entry in the IP Address field",
         "TCP/IP Tag Setup"},
        {&kNetwork, {{"Port", "4201"}, {"IP Address", "300.1.1.1"}}, "Invalid IP Address", "TCP/IP Tag Setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path->back() + ": " + c.refusal);
        // A fresh fixture for each case, so the box lists and the settings file hold nothing from
        // the case before.
        SetupFixture s;
        // The file is compared whole, so a partly stored entry would show up whichever field it
        // was in.
        const std::string before = s.File("option.ads");
        Through(s, *c.path, [&] {
            // The refused dialog stays open behind the box, which is why a Cancel is needed before
            // the closing Finish answers.
            s.Answer("OK", c.fills);
            s.Answer("OK");  // the refusal's box
            s.Answer("Cancel");
        });
        s.Command(menu::kCommunicationsSetup);
        // Comparing with a list of one also proves that the checks stop at the first failure: a
        // second message would make the list longer.
        EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{c.refusal}));
        EXPECT_EQ(s.BoxCaptions(), (std::vector<std::string>{c.caption}));
        EXPECT_EQ(s.File("option.ads"), before) << "nothing stored";
        // The dialog came back with the entry as typed.
        const std::string dialog = s.f->shell.Dialogs().at(c.path->size() + 1).request.name;
        // The latest showing must hold the refused text, such as "10.0.0", and not the stored
        // value.
        EXPECT_EQ(s.Shown(dialog, c.fills.front().first).value, c.fills.front().second);
    }
}

TEST(CommunicationsSetupTest, EverySubDialogStoresItsValuesForTheNextStart) {
    SetupFixture s;
    const auto set = [&](const Path& path, const std::function<void()>& answers) {
        Through(s, path, answers);
        s.Command(menu::kCommunicationsSetup);
    };
    set(kHost, [&] { s.Answer("OK", {{"Server IP Address", " 127.0.0.1 "}, {"Server Port", "5000"}}); });
    set(kEmail, [&] {
        s.Answer("OK", {{"SMTP Server", "mail.halvex.example"},
                        {"Domain Name", "halvex.example"},
                        {"Port", "2525"},
                        {"Reply Address", "yard@halvex.example"},
                        {"User Name", "yard"},
                        {"Password", "m41l-secret"}});
    });
    set(kAddresses, [&] {
        s.Answer("OK", {{"Send To 1", "clerk@halvex.example"}, {"Send To 7", std::string(45, 'a')}});
    });
    set(kSubject, [&] { s.Answer("OK", {{"Subject", std::string(210, 's')}}); });
    set(kFtp2, [&] {
        s.Answer("OK", {{"Enabled", "1"},
                        {"IP Address", "127.0.0.1"},
                        {"Listening Port", "2121"},
                        {"File Path", "/in"},
                        {"User Name", "ftpyard"},
                        {"Password", "ftp-secret"}});
    });
    set(kClock, [&] { s.Answer("OK", {{"Corvane Software", "1"}, {"National Institute of Standards", "0"}}); });
    set(kBluetooth, [&] {
        s.Answer("OK", {{"Automatic Transmission", "1"},
                        {"Port", "4"},
                        {"Byte Size", "7"},
                        {"Baud Rate", "115200"},
                        {"Parity", "Even Parity"},
                        {"Stop Bits", "Two Stop Bits"}});
    });
    set(kNetwork, [&] {
        s.Answer("OK", {{"Enable Network Tag Transmit", "1"},
                        {"Require Acknowledgement", "1"},
                        {"IP Address", "10.20.30.40"},
                        {"Port", "9999"}});
    });
    EXPECT_TRUE(s.BoxTexts().empty());

    const auto restarted = Restarted(s);
    const core::Settings& settings = restarted->Store().GetSettings();
    EXPECT_EQ(TextOf(settings.GetHostSetupData().serverIpAddress), "127.0.0.1");
    EXPECT_EQ(settings.GetHostSetupData().serverPort, 5000);
    const core::EmailSetupRecord email = settings.GetEmailSetupData();
    EXPECT_EQ(TextOf(email.smtpServer), "mail.halvex.example");
    EXPECT_EQ(TextOf(email.domainName), "halvex.example");
    EXPECT_EQ(email.port, 2525);
    EXPECT_EQ(TextOf(email.replyAddress), "yard@halvex.example");
    EXPECT_EQ(TextOf(email.userName), "yard");
    EXPECT_EQ(TextOf(email.password), "m41l-secret");
    EXPECT_EQ(TextOf(email.sendTo[0]), "clerk@halvex.example");
    EXPECT_EQ(TextOf(email.sendTo[6]), std::string(40, 'a'));
    EXPECT_EQ(TextOf(email.defaultSubject), std::string(200, 's'));
    const core::FtpSetupRecord ftp = settings.GetFTPSetupData(1);
    EXPECT_EQ(ftp.enabled, 1);
    EXPECT_EQ(TextOf(ftp.ipAddress), "127.0.0.1");
    EXPECT_EQ(TextOf(ftp.port), "2121");
    EXPECT_EQ(TextOf(ftp.path), "/in");
    EXPECT_EQ(TextOf(ftp.userName), "ftpyard");
    EXPECT_EQ(TextOf(ftp.password), "ftp-secret");
    EXPECT_EQ(settings.GetFTPSetupData(0).enabled, s.Settings().GetFTPSetupData(0).enabled) << "server 1 untouched";
    EXPECT_EQ(settings.GetSetupRecord().ClockSource, 1);
    const core::BluetoothTagSetup bluetooth = settings.GetBluetoothTagSetup();
    EXPECT_EQ(bluetooth.enabled, 0);
    EXPECT_EQ(bluetooth.automaticTransmission, 1);
    EXPECT_EQ(bluetooth.port, 4);
    EXPECT_EQ(bluetooth.byteSize, 7);
    EXPECT_EQ(bluetooth.baudRate, 115200);
    EXPECT_EQ(bluetooth.parity, 2);
    EXPECT_EQ(bluetooth.stopBits, 2);
    const core::NetworkTagSetup network = settings.GetNetworkTagSetup();
    EXPECT_EQ(network.enabled, 1);
    EXPECT_EQ(network.requireAcknowledgement, 1);
    EXPECT_EQ(network.automaticTransmission, 0);
    EXPECT_EQ(TextOf(network.ipAddress), "10.20.30.40");
    EXPECT_EQ(network.port, 9999);

    // The passwords are shown hidden and never written to a log.
    EXPECT_TRUE(s.Shown("Email Setup", "Password").password);
    EXPECT_TRUE(s.Shown("FTP Setup", "Password").password);
    EXPECT_EQ(s.Logs().find("m41l-secret"), std::string::npos);
    EXPECT_EQ(s.Logs().find("ftp-secret"), std::string::npos);
    // The host dialog shows the handheld's own name and address.
    EXPECT_EQ(s.Shown("Corvane TCP/IP Setup", "Device Name").kind, platform::DialogControl::Kind::Label);
}

TEST(CommunicationsSetupTest, AnFtpServerNotEnabledTakesAnyPortTextAndEachSaveStartsItsErrorsAfresh) {
    SetupFixture s;
    const std::uint8_t logged[8] = {1, 1, 1, 0, 0, 0, 0, 0};
    s.Settings().FtpStatus().UpdateFTPSetupStatus(1, logged, 12345);
    Through(s, kFtp2, [&] {
        s.Answer("OK", {{"Enabled", "0"}, {"Server Name", "ftp.yard"}, {"Listening Port", "ab"}});
    });
    s.Command(menu::kCommunicationsSetup);
    EXPECT_TRUE(s.BoxTexts().empty());
    EXPECT_EQ(TextOf(s.Settings().GetFTPSetupData(1).port), "ab");
    EXPECT_EQ(s.Settings().GetFTPSetupData(1).enabled, 0);
    const core::FtpSetupStatus status = s.Settings().FtpStatus().GetFTPSetupStatus(1);
    EXPECT_EQ(status.errorFlags[0], 0);
    EXPECT_EQ(status.lastErrorTime, 0u);

    // Switched on, the same text is refused.
    Through(s, kFtp2, [&] {
        s.Answer("OK", {{"Enabled", "1"}});
        s.Answer("OK");
        s.Answer("Cancel");
    });
    s.Command(menu::kCommunicationsSetup);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"Server Port must be all digits"}));
    EXPECT_EQ(s.Settings().GetFTPSetupData(1).enabled, 0);
    EXPECT_EQ(s.Shown("FTP Setup", "Listening Port").value, "ab") << "opened with the stored text";
}

TEST(CommunicationsSetupTest, OnALockedSetupOkAsksForThePasswordAndTheHiddenPasswordIsKept) {
    SetupFixture s;
    core::FtpSetupRecord ftp = s.Settings().GetFTPSetupData(0);
    core::SetText(ftp.password, "old-ftp-pw");
    s.Settings().UpdateFTPSetupData(0, ftp);
    s.LockWithPassword("gate7");
    const std::string before = s.File("option.ads");

    // A wrong password stores nothing; the dialog stays up and is cancelled.
    Through(s, {"FTP Server Setup", "FTP Server Setup 1"}, [&] {
        s.Answer("OK", {{"User Name", "newuser"}});
        s.Answer("OK", {{"Password", "gate8"}});  // the Unlock Setup dialog
        s.Answer("OK");                           // "The password is not correct."
        s.Answer("Cancel");
    });
    s.Command(menu::kCommunicationsSetup);
    EXPECT_EQ(s.BoxTexts(), (std::vector<std::string>{"The password is not correct."}));
    EXPECT_EQ(s.Shown("FTP Setup", "Password").value, "") << "nothing shown while locked";
    EXPECT_TRUE(s.Settings().Lock().SetupLocked());
    EXPECT_EQ(s.File("option.ads"), before);

    // The right one stores the entry; the password field left empty keeps the stored password.
    s.Shell().ClearBoxes();
    Through(s, {"FTP Server Setup", "FTP Server Setup 1"}, [&] {
        s.Answer("OK", {{"User Name", "newuser"}});
        s.Answer("OK", {{"Password", "gate7"}});
    });
    s.Command(menu::kCommunicationsSetup);
    EXPECT_TRUE(s.BoxTexts().empty());
    EXPECT_FALSE(s.Settings().Lock().SetupLocked());
    EXPECT_EQ(TextOf(s.Settings().GetFTPSetupData(0).userName), "newuser");
    EXPECT_EQ(TextOf(s.Settings().GetFTPSetupData(0).password), "old-ftp-pw");
}

TEST(CommunicationsSetupTest, BluetoothSetupOpensThePortAtOnceAndLetsItGoWhenSwitchedOff) {
    SetupFixture s;
    // A pseudo-terminal plays the paired device, so the test can read what the program writes to
    // the port.
    commtest::PtyDevice paired(s.f->dir.Path() / "bt-port");
    {
        // The inner block closes the stream, which puts the line on disk before Restarted starts
        // the program that reads it.
        std::ofstream accounts(s.f->dir.File("maker accounts.conf"));
        // Maps port number 5 to the pseudo-terminal, which is why the dialog is later answered
        // with port 5.
        accounts << "com5_device=" << paired.Path().string() << "\n";
    }
    const auto device = Restarted(s);
    const auto setBluetooth = [&](const char* enabled) {
        Through(s, kBluetooth, [&] { s.Answer("OK", {{"Enable Bluetooth Tag Transmit", enabled}, {"Port", "5"}}); });
        // The command runs on the restarted program, the one that knows the device mapping. The
        // fixture's own Command would drive the first program, although both take their answers
        // from the same queue.
        ASSERT_TRUE(ui::setup::RunSetupCommand(*device, menu::kCommunicationsSetup));
    };
    // The link's reader greets the paired device as soon as the port is open: no restart needed.
    setBluetooth("1");
    EXPECT_EQ(paired.Receive(2000), "Test");
    EXPECT_EQ(device->Store().GetSettings().GetBluetoothTagSetup().port, 5);

    // The port number stays 5, so the switch alone must make the program let go of the port.
    setBluetooth("0");
    EXPECT_EQ(device->Store().GetSettings().GetBluetoothTagSetup().enabled, 0);
    EXPECT_EQ(paired.Receive(200), "") << "a switched-off link writes nothing";

    // Switched on again, a new reader opens the port again.
    setBluetooth("1");
    EXPECT_EQ(paired.Receive(2000), "Test");
}

// The TLS choice of the mail server and of each FTP server: shown as the accounts file has it, stored there
// and handed to the running senders; the default, "when offered", removes the key.
TEST(CommunicationsSetupTest, TheTlsChoicesGoIntoTheAccountsFileWhereTheSendersFindThem) {
    SetupFixture s;
    {
        std::ofstream accounts(s.f->dir.File("maker accounts.conf"));
        accounts << "ftp2_tls=required\n";
    }
    const auto device = Restarted(s);
    const auto run = [&](const Path& path, const std::vector<Fill>& fills) {
        Through(s, path, [&] { s.Answer("OK", fills); });
        ASSERT_TRUE(ui::setup::RunSetupCommand(*device, menu::kCommunicationsSetup));
    };
    run(kEmail, {{"TLS", "required"}});
    EXPECT_EQ(s.Shown("Email Setup", "TLS").value, "when offered") << "opened with the default";
    EXPECT_EQ(s.Shown("Email Setup", "TLS").choices, (std::vector<std::string>{"when offered", "required", "off"}));
    EXPECT_EQ(device->Store().GetSettings().Tls().Smtp(), core::TlsChoice::kRequired);
    run(kFtp2, {{"TLS", "off"}});
    EXPECT_EQ(s.Shown("FTP Setup", "TLS").value, "required") << "opened with the file's choice";
    EXPECT_EQ(device->Store().GetSettings().Tls().Ftp(1), core::TlsChoice::kOff);
    EXPECT_EQ(device->Store().GetSettings().Tls().Ftp(0), core::TlsChoice::kWhenOffered) << "the other servers' stay";
    EXPECT_EQ(s.File("maker accounts.conf"), "ftp2_tls=off\nsmtp_tls=required\n");

    run(kEmail, {{"TLS", "when offered"}});
    EXPECT_EQ(s.File("maker accounts.conf"), "ftp2_tls=off\n");
    EXPECT_EQ(device->Store().GetSettings().Tls().Smtp(), core::TlsChoice::kWhenOffered);
}

TEST(CommunicationsSetupTest, TheCaFilesAndTheTimeServerGoIntoTheAccountsFileWhereTheSendersFindThem) {
    SetupFixture s;
    {
        std::ofstream accounts(s.f->dir.File("maker accounts.conf"));
        accounts << "# the site's servers\nservice_code=12345678\nsmtp_ca_file=/etc/yard/old.pem\n";
    }
    const auto device = Restarted(s);
    const auto run = [&](const Path& path, const std::vector<Fill>& fills, bool refused = false) {
        Through(s, path, [&] {
            s.Answer("OK", fills);
            if (refused) {
                s.Answer("OK");
                s.Answer("Cancel");
            }
        });
        ASSERT_TRUE(ui::setup::RunSetupCommand(*device, menu::kCommunicationsSetup));
    };
    run(kEmail, {{"TLS CA File", " /etc/yard/ca.pem "}});
    EXPECT_EQ(s.Shown("Email Setup", "TLS CA File").value, "/etc/yard/old.pem") << "opened with the file's value";
    EXPECT_EQ(device->Store().GetSettings().CaFiles().SmtpCaFile(), "/etc/yard/ca.pem") << "the running sender's";
    // One file for the four FTP servers, shown in each server's setup.
    run(kFtp2, {{"TLS CA File", " /etc/yard/ftp-ca.pem "}});
    EXPECT_EQ(s.Shown("FTP Setup", "TLS CA File").value, "") << "opened with the file's value: none";
    EXPECT_EQ(device->Store().GetSettings().CaFiles().FtpCaFile(), "/etc/yard/ftp-ca.pem") << "the running sender's";
    EXPECT_EQ(device->Store().GetSettings().GetFTPSetupData(1).enabled, 0) << "the server itself is unchanged";

    run(kClock, {{"Corvane Software", "1"}, {"National Institute of Standards", "0"}});
    ASSERT_EQ(device->Store().GetSettings().GetSetupRecord().ClockSource, 1);
    run(kClock,
        {{"Corvane Software", "0"},
         {"National Institute of Standards", "1"},
         {"NIST Server", "time.yard.example:99999"}},
        true);
    EXPECT_EQ(s.BoxTexts().back(),
              "The NIST Server must be a host name or address, with \":port\" after it when it is not 13.");
    EXPECT_EQ(device->Store().GetSettings().GetSetupRecord().ClockSource, 1) << "refused: nothing stored";
    run(kClock, {{"Corvane Software", "0"},
                 {"National Institute of Standards", "1"},
                 {"NIST Server", "time.yard.example:1313"}});
    EXPECT_EQ(device->Store().GetSettings().GetSetupRecord().ClockSource, 2);

    const std::string file = s.File("maker accounts.conf");
    EXPECT_EQ(file,
              "# the site's servers\nservice_code=12345678\nsmtp_ca_file=/etc/yard/ca.pem\n"
              "ftp_ca_file=/etc/yard/ftp-ca.pem\nnist_time_server=time.yard.example:1313\n");
    const core::MakerAccounts next = core::LoadMakerAccounts(platform::DataFolder(s.f->dir.Path()), nullptr);
    EXPECT_EQ(next.nistTimeHost, "time.yard.example");
    EXPECT_EQ(next.nistTimePort, 1313);
    EXPECT_EQ(next.serviceCode, "12345678");
    EXPECT_EQ(next.ftpCaFile, "/etc/yard/ftp-ca.pem");

    // Emptied, the keys go: the system's trust store only, and the default time server.
    run(kEmail, {{"TLS CA File", ""}});
    run(kFtp2, {{"TLS CA File", ""}});
    EXPECT_EQ(s.Shown("FTP Setup", "TLS CA File").value, "/etc/yard/ftp-ca.pem");
    run(kClock, {{"NIST Server", ""}});
    EXPECT_EQ(s.Shown("Automtaic Clock Update", "NIST Server").value, "time.yard.example:1313");
    EXPECT_EQ(s.File("maker accounts.conf"), "# the site's servers\nservice_code=12345678\n");
    EXPECT_EQ(device->Store().GetSettings().CaFiles().SmtpCaFile(), "");
    EXPECT_EQ(device->Store().GetSettings().CaFiles().FtpCaFile(), "");
}

}  // namespace
}  // namespace setuptest
