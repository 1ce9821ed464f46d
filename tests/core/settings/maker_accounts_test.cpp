#include "core/settings/maker_accounts.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/logs/diagnostics.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/manual_clock.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_folder.h"

namespace core {
namespace {

class MakerAccountsTest : public ::testing::Test {
  protected:
    MakerAccountsTest() : folder(dir.Path()), diag(folder, clock, shell) {}
    // The order matters: folder takes its path from dir, and diag uses folder, clock and shell, so
    // each must be built before the one that needs it.
    testsupport::TempFolder dir;
    platform::DataFolder folder;
    platform::ManualClock clock;
    testsupport::ScriptedShell shell;
    Diagnostics diag;
};

TEST_F(MakerAccountsTest, MissingFileGivesEmptyAccounts) {
    const MakerAccounts a = LoadMakerAccounts(folder, &diag);
    EXPECT_EQ(a.smtpServer, "");
    // Empty accounts still carry usable defaults for ports and the time server.
    // nistTimeServerNamed stays false to tell that the time server did not come from the file.
    EXPECT_EQ(a.smtpPort, 587);
    EXPECT_EQ(a.ftpServer, "");
    EXPECT_EQ(a.siteFtpServer, "");
    EXPECT_EQ(a.serviceCode, "");
    EXPECT_EQ(a.makerKey, "");
    EXPECT_EQ(a.nistTimeHost, "time.nist.gov");
    EXPECT_EQ(a.nistTimePort, 13);
    EXPECT_FALSE(a.nistTimeServerNamed);
    // A missing file is a normal state, so it is not logged.
    EXPECT_EQ(dir.Read("maint log.txt"), "");
}

// Opening a FIFO that has no writer can wait forever, and /dev/zero has no end, so loading has to
// refuse both instead of reading them like a file. The last case is an ordinary file of 70000
// bytes, above the limit of 65536.
TEST_F(MakerAccountsTest, AFileThatIsNoFileToReadGivesEmptyAccountsWithoutBlocking) {
    const std::string path = folder.PathOf(kMakerAccountsFileName);
    const struct {
        const char* what;
        std::function<void()> make;
        const char* line;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "maker accounts.conf is not a regular file; the maker's accounts are left empty"},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); },
         "maker accounts.conf is not a regular file; the maker's accounts are left empty"},
        {"link to itself", [&] { std::filesystem::create_symlink(kMakerAccountsFileName, path); },
         "maker accounts.conf cannot be read (Too many levels of symbolic links); the maker's accounts are left empty"},
        {"endless", [&] { ASSERT_TRUE(platform::WriteFileAtomically(path, std::string(70000, '#'))); },
         "maker accounts.conf is larger than 64 KB; the maker's accounts are left empty"},
    };
    for (const auto& c : cases) {
        // mkfifo and create_symlink fail when the name exists, so the previous case is cleared
        // away first. For a link, this removes the link and not its target.
        std::filesystem::remove(path);
        // The first two cases expect the same line, so an old log could make the second one pass
        // without a new message.
        std::filesystem::remove(folder.PathOf("maint log.txt"));
        c.make();
        const MakerAccounts a = LoadMakerAccounts(folder, &diag);
        EXPECT_EQ(a.smtpServer, "") << c.what;
        EXPECT_NE(dir.Read("maint log.txt").find(c.line), std::string::npos)
            << c.what << ": " << dir.Read("maint log.txt");
    }
}

TEST_F(MakerAccountsTest, EveryKeyIsReadFromTheDataFolderFile) {
    const std::string text =
        "# maker's accounts\r\n"
        "maker_smtp_server = smtp.example.test\r\n"
        "maker_smtp_port=2525\n"
        "maker_reply_address=reader@example.test\n"
        "maker_email_user=reader\n"
        "maker_email_password= p a s s \n"
        "maker_send_to=support@example.test\n"
        "\n"
        "maker_ftp_server=ftp.example.test\n"
        "maker_ftp_port=40021\n"
        "maker_ftp_path=/incoming\n"
        "maker_ftp_user=upload\n"
        "maker_ftp_password=pw=with=equals\n"
        "site_ftp_server=10.1.2.3\n"
        "site_ftp_user=site\n"
        "site_ftp_password=sitepw\n"
        "service_code=12345678\n"
        "maker_key=k3y\n"
        "smtp_ca_file=/etc/site/mail-ca.pem\n"
        "ftp_ca_file=/etc/site/ftp-ca.pem\n"
        "ftp_default_port=2121\n"
        "simulated_tags = walks/north yard.txt\n";
    ASSERT_TRUE(platform::WriteFileAtomically(folder.PathOf(kMakerAccountsFileName), text));
    const MakerAccounts a = LoadMakerAccounts(folder, &diag);
    EXPECT_EQ(a.smtpServer, "smtp.example.test");
    EXPECT_EQ(a.smtpPort, 2525);
    EXPECT_EQ(a.replyAddress, "reader@example.test");
    EXPECT_EQ(a.emailUser, "reader");
    EXPECT_EQ(a.emailPassword, "p a s s");
    EXPECT_EQ(a.sendTo, "support@example.test");
    EXPECT_EQ(a.ftpServer, "ftp.example.test");
    EXPECT_EQ(a.ftpPort, 40021);
    EXPECT_EQ(a.ftpPath, "/incoming");
    EXPECT_EQ(a.ftpUser, "upload");
    EXPECT_EQ(a.ftpPassword, "pw=with=equals");
    EXPECT_EQ(a.siteFtpServer, "10.1.2.3");
    EXPECT_EQ(a.siteFtpUser, "site");
    EXPECT_EQ(a.siteFtpPassword, "sitepw");
    EXPECT_EQ(a.serviceCode, "12345678");
    EXPECT_EQ(a.makerKey, "k3y");
    EXPECT_EQ(a.smtpCaFile, "/etc/site/mail-ca.pem");
    EXPECT_EQ(a.ftpCaFile, "/etc/site/ftp-ca.pem");
    EXPECT_EQ(a.ftpDefaultPort, 2121);
    EXPECT_EQ(a.simulatedTags, "walks/north yard.txt");
    EXPECT_EQ(dir.Read("maint log.txt"), "");
}

TEST_F(MakerAccountsTest, BadLinesAreLoggedAndIgnored) {
    const MakerAccounts a = ParseMakerAccounts(
        "maker_smtp_port=70000\n"
        "service_code=1234\n"
        "service_code=1234567a\n"
        "maker_ftp_user\n"
        "Maker_Key=upper\n"
        "maker_key=good\n"
        "maker_ftp_port=0\n"
        "ftp_default_port=ftp\n",
        &diag);
    // A refused value leaves the default in place: 70000 is above 65535, so the port is still 587.
    EXPECT_EQ(a.smtpPort, 587);
    EXPECT_EQ(a.ftpPort, 21);
    EXPECT_EQ(a.ftpDefaultPort, 21);
    EXPECT_EQ(a.serviceCode, "");
    EXPECT_EQ(a.ftpUser, "");
    EXPECT_EQ(a.makerKey, "good");
    EXPECT_EQ(dir.Read("maint log.txt"),
              "03/21/2025 09:05:03  maker accounts.conf line 1: maker_smtp_port must be 1-65535 - ignored\r\n"
              "03/21/2025 09:05:03  maker accounts.conf line 2: service_code must be 8 digits - ignored\r\n"
              "03/21/2025 09:05:03  maker accounts.conf line 3: service_code must be 8 digits - ignored\r\n"
              "03/21/2025 09:05:03  maker accounts.conf line 4: no '=' - ignored\r\n"
              "03/21/2025 09:05:03  maker accounts.conf line 5: unknown key - ignored\r\n"
              "03/21/2025 09:05:03  maker accounts.conf line 7: maker_ftp_port must be 1-65535 - ignored\r\n"
              "03/21/2025 09:05:03  maker accounts.conf line 8: ftp_default_port must be 1-65535 - ignored\r\n");
    // Without diagnostics the same text parses the same, silently.
    EXPECT_EQ(ParseMakerAccounts("maker_key=good\nbad line\n", nullptr).makerKey, "good");
}

TEST_F(MakerAccountsTest, TlsChoicesAreReadPerServerAndAnUnknownOneIsIgnored) {
    const MakerAccounts a = ParseMakerAccounts(
        "smtp_tls = required\n"
        "ftp1_tls=off\n"
        "ftp2_tls=when offered\n"
        "ftp3_tls=always\n"
        "ftp4_tls=required\n"
        "maker_ftp_tls=off\n",
        &diag);
    EXPECT_EQ(a.smtpTls, TlsChoice::kRequired);
    EXPECT_EQ(a.ftpTls, (std::array<TlsChoice, 4>{TlsChoice::kOff, TlsChoice::kWhenOffered, TlsChoice::kWhenOffered,
                                                  TlsChoice::kRequired}));
    EXPECT_EQ(a.makerFtpTls, TlsChoice::kOff);
    EXPECT_EQ(dir.Read("maint log.txt"),
              "03/21/2025 09:05:03  maker accounts.conf line 4: ftp3_tls must be \"required\", \"when offered\" or "
              "\"off\" - ignored\r\n");
    EXPECT_EQ(ParseMakerAccounts("", nullptr).smtpTls, TlsChoice::kWhenOffered) << "the default";
}

TEST_F(MakerAccountsTest, SerialPortsMapToTheirConfiguredDeviceOrTheirBluetoothDevice) {
    // The number in the key runs from 1 to 99 without a leading zero, so com0, com02 and com100
    // are unknown keys.
    const MakerAccounts a = ParseMakerAccounts(
        "com2_device = /tmp/vehicle reader\n"
        "com14_device=/dev/ttyUSB0\n"
        "com0_device=/dev/ttyS0\n"
        "com02_device=/dev/ttyS2\n"
        "com100_device=/dev/ttyS9\n"
        "com3_device=\n",
        &diag);
    struct Case {
        const char* port;
        const char* path;
    };
    // A port without a setting maps to the rfcomm device of the same number, as COM1: does. The
    // name must be COM in capitals, a number from 1 to 99 and a closing colon with nothing after
    // it; otherwise the path is empty.
    const Case cases[] = {
        {"COM2:", "/tmp/vehicle reader"},
        {"COM14:", "/dev/ttyUSB0"},
        {"COM1:", "/dev/rfcomm1"},
        {"COM3:", "/dev/rfcomm3"},  // the empty setting was refused
        {"COM99:", "/dev/rfcomm99"},
        {"COM2", ""},
        {"COM:", ""},
        {"COM0:", ""},
        {"COM100:", ""},
        {"com2:", ""},
        {"LPT1:", ""},
        {"COM2:x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SerialDevicePath(a, c.port), c.path) << c.port;
    EXPECT_EQ(dir.Read("maint log.txt"),
              "03/21/2025 09:05:03  maker accounts.conf line 3: unknown key - ignored\r\n"
              "03/21/2025 09:05:03  maker accounts.conf line 4: unknown key - ignored\r\n"
              "03/21/2025 09:05:03  maker accounts.conf line 5: unknown key - ignored\r\n"
              "03/21/2025 09:05:03  maker accounts.conf line 6: a serial device path must not be empty - ignored\r\n");
}

TEST_F(MakerAccountsTest, TimeServerTakesAHostAndAnOptionalPort) {
    struct Case {
        const char* value;
        const char* host;
        int port;
        bool logged;
    };
    // Brackets keep the colons of an IPv6 address apart from the one before the port, so
    // "[::1]:1313" gives host ::1 and port 1313. Host and port are taken together or not at all:
    // with port 70000 the good host name is dropped too, and both defaults stay.
    const Case cases[] = {
        {"time.example.test", "time.example.test", 13, false},
        {"127.0.0.1:40013", "127.0.0.1", 40013, false},
        {"[::1]:1313", "::1", 1313, false},
        {"[::1]", "::1", 13, false},
        {"fe80::1", "fe80::1", 13, false},  // a bare IPv6 address takes no port
        {"time.example.test:0", "time.nist.gov", 13, true},
        {"time.example.test:70000", "time.nist.gov", 13, true},
        {"time.example.test:", "time.nist.gov", 13, true},
        {":13", "time.nist.gov", 13, true},
        {"[::1", "time.nist.gov", 13, true},
        {"[::1]13", "time.nist.gov", 13, true},
        {"", "time.nist.gov", 13, true},
    };
    for (const Case& c : cases) {
        platform::ManualClock quiet;
        // Each case gets its own log folder, since a message from an earlier case would otherwise
        // count as logged here.
        testsupport::TempFolder logDir;
        platform::DataFolder logFolder(logDir.Path());
        Diagnostics log(logFolder, quiet, shell);
        const MakerAccounts a = ParseMakerAccounts(std::string("nist_time_server=") + c.value + "\n", &log);
        EXPECT_EQ(a.nistTimeHost, c.host) << c.value;
        EXPECT_EQ(a.nistTimePort, c.port) << c.value;
        // The flag is set exactly when the value was accepted, which is when nothing was logged.
        EXPECT_EQ(a.nistTimeServerNamed, !c.logged) << c.value;
        EXPECT_EQ(logDir.Read("maint log.txt").find("nist_time_server must be") != std::string::npos, c.logged)
            << c.value;
    }
}

// Only "1" lets a received time set the machine's system clock; anything but 0 or 1 is logged and leaves it off.
TEST_F(MakerAccountsTest, TheSystemClockIsSetOnlyWhenTheFileSaysSo) {
    EXPECT_FALSE(ParseMakerAccounts("", nullptr).setSystemClock);
    const struct {
        const char* text;
        bool set;
        bool logged;
    } cases[] = {
        {"set_system_clock=1\n", true, false},  {"set_system_clock = 1 \n", true, false},
        {"set_system_clock=0\n", false, false}, {"set_system_clock=yes\n", false, true},
        {"set_system_clock=\n", false, true},   {"set_system_clock=1\nset_system_clock=2\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        platform::ManualClock quiet;
        testsupport::TempFolder logDir;
        platform::DataFolder logFolder(logDir.Path());
        Diagnostics log(logFolder, quiet, shell);
        EXPECT_EQ(ParseMakerAccounts(c.text, &log).setSystemClock, c.set);
        EXPECT_EQ(logDir.Read("maint log.txt").find("set_system_clock must be 0 or 1 - ignored") != std::string::npos,
                  c.logged);
    }
}

TEST_F(MakerAccountsTest, SavedValuesReplaceTheirKeysAndKeepEveryOtherLine) {
    struct Case {
        const char* before;
        std::vector<std::pair<std::string, std::string>> values;
        const char* after;
    };
    // A changed key is written at the place of its first line, without blanks around the equals
    // sign, while other lines keep their spacing. In the third case /c takes the place of /a, the
    // line with /b goes, and x=1 stays between. An empty value removes the key, or adds nothing if
    // it was not there. A commented-out key is left as a comment. The result ends with a line feed
    // even if the old text did not.
    const Case cases[] = {
        {"", {{"smtp_ca_file", "/etc/ca.pem"}}, "smtp_ca_file=/etc/ca.pem\n"},
        {"# site\nservice_code = 12345678\nsmtp_ca_file = /old.pem\n",
         {{"smtp_ca_file", "/new.pem"}},
         "# site\nservice_code = 12345678\nsmtp_ca_file=/new.pem\n"},
        // A later line of the key would win at the next start: it goes.
        {"smtp_ca_file=/a\nx=1\nsmtp_ca_file=/b", {{"smtp_ca_file", "/c"}}, "smtp_ca_file=/c\nx=1\n"},
        {"# smtp_ca_file=/commented\nnist_time_server=t:13\n",
         {{"smtp_ca_file", ""}, {"nist_time_server", "time.yard:1313"}},
         "# smtp_ca_file=/commented\nnist_time_server=time.yard:1313\n"},
        {"smtp_ca_file=/a\r\nmaker_smtp_port=25", {{"smtp_ca_file", ""}}, "maker_smtp_port=25\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(WithAccountValues(c.before, c.values), c.after);
    }
}

TEST_F(MakerAccountsTest, SavingWritesAFileOnlyItsOwnerReadsAndLeavesAFileItCannotReadAlone) {
    // There is no file yet, so saving has to create it.
    ASSERT_TRUE(SaveAccountValues(folder, {{"nist_time_server", "time.yard:1313"}}));
    const std::string path = folder.PathOf(kMakerAccountsFileName);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file can hold passwords, so group and others get no rights. The mask removes the bits
    // for the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Loading the saved file shows that the value written as one text comes back as host and port.
    const MakerAccounts read = LoadMakerAccounts(folder, &diag);
    EXPECT_EQ(read.nistTimeHost, "time.yard");
    EXPECT_EQ(read.nistTimePort, 1313);

    // The file has to go first, because a directory cannot be created under a name that a file
    // still uses.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // not a file: refused, and nothing written in its place
    EXPECT_FALSE(SaveAccountValues(folder, {{"smtp_ca_file", "/x"}}));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace core
