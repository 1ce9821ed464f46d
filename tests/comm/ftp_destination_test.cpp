// Which server, port, directory and login an FTP message goes to, by its type and setup.
#include "comm/ftp/ftp_destination.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/records/record_layout.h"
#include "tests/support/store_fixture.h"

namespace comm {
namespace {

// A blank text stands for the default port, 21 here, and surrounding spaces are dropped before the
// digits are read. Leading zeros are allowed, so "0021" is 21, while a sign, an inner space or a
// trailing letter makes the text no port at all. The range is 1 to 65535, and a number outside it
// gives no value instead of the default.
TEST(FtpPortFromText, PortTexts) {
    struct Case {
        const char* text;
        std::optional<int> port;
    };
    // 4294967317 is 2^32 + 21: arithmetic that wraps at 32 bits would turn it into a plausible 21,
    // so it has to be refused.
    const Case cases[] = {
        {"", 21},    {"   ", 21},  {"2121", 2121},     {" 2121 ", 2121}, {"21", 21},
        {"0", {}},   {"0021", 21}, {"65535", 65535},   {"65536", {}},    {"21x", {}},
        {"-21", {}}, {"2 1", {}},  {"4294967317", {}}, {"+21", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FtpPortFromText(c.text, 21), c.port) << '"' << c.text << '"';
    EXPECT_EQ(FtpPortFromText("", 40021), 40021) << "the default port is the site's";
}

// The ports differ by source, so a result tells where it came from: 40021 belongs to the maker's
// account, 2100 is the default port, and 210, 211 and 213 come from the setups' own texts.
// GoogleTest builds a new fixture for each test, so a setup changed in one test does not reach the
// next.
class FtpDestinationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store_->accounts.ftpServer = "ftp.maker.test";
        store_->accounts.ftpPort = 40021;
        store_->accounts.ftpPath = "/in";
        store_->accounts.ftpUser = "maker";
        store_->accounts.ftpPassword = "makerpw";
        store_->accounts.ftpDefaultPort = 2100;
        store_->Restart();
        for (int k = 0; k < core::kFtpSetupCount; ++k) {
            core::FtpSetupRecord setup{};
            setup.enabled = 1;
            const std::string number = std::to_string(k);
            core::SetText(setup.serverName, ("ftp" + number + ".yard.test").c_str());
            // The port text is "21" plus the index, so setup 3 has "213"; setup 2 has none and
            // must fall back to 2100.
            core::SetText(setup.port, k == 2 ? "" : ("21" + number).c_str());
            core::SetText(setup.path, ("dir" + number).c_str());
            core::SetText(setup.userName, ("user" + number).c_str());
            core::SetText(setup.password, ("pw" + number).c_str());
            store_->Settings().UpdateFTPSetupData(k, setup);
        }
    }
    static core::OutputMessage Entry(int type, int server) {
        core::OutputMessage m = core::EmptyOutputMessage();
        m.messageType = type;
        m.ftpServerNumber = server;
        return m;
    }

    std::unique_ptr<testsupport::StoreFixture> store_ = std::make_unique<testsupport::StoreFixture>();
};

TEST_F(FtpDestinationTest, TheSetupOfEachMessageType) {
    struct Case {
        const char* name;
        int type;
        int serverNumber;
        int slot;
        const char* server;
        int port;
        const char* directory;
        const char* user;
    };
    // The last two rows show types that ignore ftpServerNumber: type 22 goes to setup 1 although
    // the entry says 3, and type 5 takes the maker's account although the entry says 2.
    const Case cases[] = {
        {"type 4 to setup 3", core::kMessageFtp, 3, 3, "ftp3.yard.test", 213, "dir3", "user3"},
        {"type 17 to setup 0", core::kMessageFtpNoTrack, 0, 0, "ftp0.yard.test", 210, "dir0", "user0"},
        {"type 4 to setup 2, no port text", core::kMessageFtp, 2, 2, "ftp2.yard.test", 2100, "dir2", "user2"},
        {"type 22: setup 1, whatever the number", core::kMessageFtpSite, 3, 1, "ftp1.yard.test", 211, "dir1", "user1"},
        {"type 5: the maker's server and port", core::kMessageFtpMaker, 2, kMakerFtpSlot, "ftp.maker.test", 40021,
         "/in", "maker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FtpDestination> d = SetupFtpDestination(Entry(c.type, c.serverNumber), store_->Settings());
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->slot, c.slot);
        EXPECT_EQ(d->server, c.server);
        EXPECT_EQ(d->logName, c.server);
        EXPECT_EQ(d->port, c.port);
        EXPECT_EQ(d->directory, c.directory);
        EXPECT_EQ(d->user, c.user);
    }
    // A number past either end of the setups gives no destination, and neither does a type that is
    // not FTP, even with a valid number. A caller must test the result before using it.
    EXPECT_FALSE(SetupFtpDestination(Entry(core::kMessageFtp, 4), store_->Settings())) << "no setup 4";
    EXPECT_FALSE(SetupFtpDestination(Entry(core::kMessageFtp, -1), store_->Settings()));
    EXPECT_FALSE(SetupFtpDestination(Entry(core::kMessageEmail, 0), store_->Settings())) << "not an FTP type";
}

TEST_F(FtpDestinationTest, TheIpAddressReplacesTheHostNameForTheConnectionButNotInTheLog) {
    struct Case {
        const char* host;
        const char* address;
        const char* server;
        const char* logName;
    };
    // Host and address are trimmed, and a host of spaces counts as none, so the log then shows the
    // address. With both empty there is still a destination, but its server is empty.
    const Case cases[] = {
        {"ftp.yard.test", "", "ftp.yard.test", "ftp.yard.test"},
        {"ftp.yard.test", "10.1.2.3", "10.1.2.3", "ftp.yard.test"},
        {"", "10.1.2.3", "10.1.2.3", "10.1.2.3"},
        {"  ", " 10.1.2.3 ", "10.1.2.3", "10.1.2.3"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        core::FtpSetupRecord setup = store_->Settings().GetFTPSetupData(0);
        core::SetText(setup.serverName, c.host);
        core::SetText(setup.ipAddress, c.address);
        store_->Settings().UpdateFTPSetupData(0, setup);
        const std::optional<FtpDestination> d = SetupFtpDestination(Entry(core::kMessageFtp, 0), store_->Settings());
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->server, c.server) << c.host << "/" << c.address;
        EXPECT_EQ(d->logName, c.logName) << c.host << "/" << c.address;
    }
}

TEST_F(FtpDestinationTest, OemTransmitFilesNameTheirServerOrTakeTheFirstSetup) {
    OemFtpFile own;
    own.serverName = "";
    own.ipAddress = "10.9.8.7";
    own.port = 0;
    own.remotePath = "oem";
    own.userName = "oemuser";
    own.password = "oempw";
    FtpDestination d = OemFtpDestination(own, store_->Settings());
    EXPECT_EQ(d.slot, kOemFtpSlot);
    EXPECT_EQ(d.server, "10.9.8.7");
    EXPECT_EQ(d.port, 2100) << "no port: the default";
    EXPECT_EQ(d.directory, "oem");
    EXPECT_EQ(d.user, "oemuser");
    EXPECT_EQ(d.password, "oempw");
    own.port = 4021;
    EXPECT_EQ(OemFtpDestination(own, store_->Settings()).port, 4021);

    // With useDefaultSetup the file's own fields stay unset and setup 0 supplies server, port and
    // login, which also makes the slot 0 instead of kOemFtpSlot.
    OemFtpFile byDefault;
    byDefault.useDefaultSetup = true;
    d = OemFtpDestination(byDefault, store_->Settings());
    EXPECT_EQ(d.slot, 0);
    EXPECT_EQ(d.server, "ftp0.yard.test");
    EXPECT_EQ(d.port, 210);
    EXPECT_EQ(d.user, "user0");
}

}  // namespace
}  // namespace comm
