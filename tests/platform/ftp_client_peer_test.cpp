// The FTP client against a real FTP server on 127.0.0.1 (tools/ftp_test_server.py).
#include "platform/ftp_client.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ftp_test_server.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using testsupport::FtpTestServer;
using testsupport::WithServerLineEnds;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// CR LF text whose line ends fall on every offset of libcurl's read buffer, with a bare LF and a bare CR
// inside (an ASCII upload sends the first as a line end and the second as it is).
std::string ReportText() {
    std::string text = "\"UP  \",\"012345\",\"L\"\r\nbare LF\nbare CR\rstays\r\n";
    // The line lengths run from 0 to 96 and start again, which keeps shifting where a CR LF lands.
    // One round of 97 lines is 4656 characters plus 194 for the line ends, 4850 bytes, so a little
    // over fourteen rounds bring the text to 70000.
    for (int i = 0; text.size() < 70000; ++i) text += std::string(static_cast<std::size_t>(i % 97), 'x') + "\r\n";
    return text + "END\r\n";
}

// Gives each test a folder for source files, a cancel switch and helpers for a logged-in session.
// Clients hold a pointer to cancel_, and the source files lie in folder_. Both members outlive
// their users, because clients and open files are locals of the test body and the fixture is
// destroyed after it.
class FtpClientTest : public ::testing::Test {
  protected:
    // Writes the bytes and opens them again for reading, in binary mode so that CR and LF stay as
    // given. The counter keeps names apart within a test. The caller owns the result and closes it
    // by dropping it; PutFile is only lent the bare pointer.
    File Source(const std::string& bytes) {
        const std::string path = folder_.File("source" + std::to_string(++files_) + ".txt");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        return File(std::fopen(path.c_str(), "rb"), std::fclose);
    }
    // The last field, the extra CA file, stays empty here; the TLS test fills it in.
    static FtpServerAddress Address(const FtpTestServer& server, const std::string& password = "secret") {
        return FtpServerAddress{"127.0.0.1", server.Port(), FtpTestServer::kUser, password, ""};
    }
    // A session logged in to the server and in its folder.
    std::unique_ptr<FtpClient> Session(const FtpTestServer& server, const std::string& folder = "inbox",
                                       FtpLimits limits = {}) {
        // The steps build on each other: open, log in, then change the folder. They are checked
        // with EXPECT because ASSERT needs a function returning void, so after a failed step the
        // client is still returned and the test goes on.
        auto client = std::make_unique<FtpClient>(limits, &cancel_);
        EXPECT_TRUE(client->Open());
        const FtpStatus connected = client->Connect(Address(server));
        EXPECT_TRUE(connected.ok()) << connected.detail;
        const FtpStatus changed = client->ChangeDirectory(folder);
        EXPECT_TRUE(changed.ok()) << changed.detail;
        return client;
    }

    testsupport::TempFolder folder_;
    FtpCancel cancel_;
    int files_ = 0;
};

TEST_F(FtpClientTest, StoresTextInAsciiUnderATemporaryNameThenRenamesIt) {
    FtpTestServer server({}, {"inbox"});
    ASSERT_NE(server.Port(), 0);
    const std::string report = ReportText();
    auto client = Session(server);
    File source = Source(report);
    const FtpStatus stored = client->PutFile(source.get(), "KVT T94 Yard 3A 0012.txt");
    ASSERT_TRUE(stored.ok()) << stored.detail;

    // An ASCII upload is stored with the server's line ends, so the expected text is converted the
    // same way.
    EXPECT_EQ(server.File("inbox/KVT T94 Yard 3A 0012.txt"), WithServerLineEnds(report));
    EXPECT_EQ(server.Files("inbox"), std::vector<std::string>{"KVT T94 Yard 3A 0012.txt"});
    const std::vector<testsupport::FtpEvent> stors = server.Events("stor");
    ASSERT_EQ(stors.size(), 1u);
    // The upload goes to a name with a leading dot and .part at the end, and only the rename
    // brings the final name. A transfer cut off halfway therefore does not look like a finished
    // report.
    EXPECT_EQ(stors[0].Text("path"), "inbox/.KVT T94 Yard 3A 0012.txt.part");
    EXPECT_EQ(stors[0].Text("type"), "a");
    const std::vector<testsupport::FtpEvent> renames = server.Events("rename");
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].Text("to"), "inbox/KVT T94 Yard 3A 0012.txt");
    EXPECT_FALSE(client->Encrypted());
}

TEST_F(FtpClientTest, ReplacesAnOlderFileOfTheSameName) {
    for (const bool keepsTarget : {false, true}) {
        SCOPED_TRACE(keepsTarget ? "a server whose rename keeps an existing file" : "a plain rename");
        FtpTestServer server(
            keepsTarget ? std::vector<std::string>{"--rename-keeps-target"} : std::vector<std::string>{}, {"inbox"});
        // Put straight into the server's folder, so that the upload meets an older file of its
        // name. Where a rename keeps the existing file, the client still has to end with the new
        // content and no .part file.
        std::ofstream(server.Root() / "inbox/r.txt") << "old\n";
        auto client = Session(server);
        File source = Source("new\r\n");
        const FtpStatus stored = client->PutFile(source.get(), "r.txt");
        ASSERT_TRUE(stored.ok()) << stored.detail;
        EXPECT_EQ(server.File("inbox/r.txt"), "new\n");
        EXPECT_EQ(server.Files("inbox"), std::vector<std::string>{"r.txt"});
    }
}

TEST_F(FtpClientTest, RefusalsOfTheServer) {
    FtpTestServer server({}, {"inbox"});
    ASSERT_NE(server.Port(), 0);
    {
        FtpClient client({}, &cancel_);
        ASSERT_TRUE(client.Open());
        const FtpStatus login = client.Connect(Address(server, "wrong"));
        EXPECT_FALSE(login.ok());
        // 530 is the FTP reply for a login that was not accepted. It is an answer of the server,
        // so it must not count as a TLS problem.
        EXPECT_EQ(login.ErrorNumber(), 530);
        EXPECT_FALSE(login.tlsProblem);
    }
    {
        FtpClient client({}, &cancel_);
        ASSERT_TRUE(client.Open());
        ASSERT_TRUE(client.Connect(Address(server)).ok());
        const FtpStatus missing = client.ChangeDirectory("no such folder");
        EXPECT_FALSE(missing.ok());
        EXPECT_EQ(missing.ErrorNumber(), 550);
        // The session stays usable: the right folder is taken next.
        ASSERT_TRUE(client.ChangeDirectory("inbox").ok());
        File source = Source("x\r\n");
        EXPECT_TRUE(client.PutFile(source.get(), "x.txt").ok());
        EXPECT_EQ(server.File("inbox/x.txt"), "x\n");
    }
    {
        // Nobody listens on the port.
        const testsupport::RefusingLoopbackPort refusing;
        const int closedPort = refusing.port();
        FtpClient client({}, &cancel_);
        ASSERT_TRUE(client.Open());
        const FtpStatus refused = client.Connect({"127.0.0.1", closedPort, "clerk", "secret", ""});
        EXPECT_FALSE(refused.ok());
        // No server answered, so there is no reply code to pass on.
        EXPECT_EQ(refused.serverReply, 0);
    }
}

TEST_F(FtpClientTest, AbsoluteAndNestedDirectories) {
    FtpTestServer server({}, {"yard/north"});
    // Both spellings lead to the same folder on this server. The text names the spelling in use,
    // so the second round cannot pass on the file left by the first.
    for (const char* directory : {"yard/north", "/yard/north"}) {
        SCOPED_TRACE(directory);
        auto client = Session(server, directory);
        File source = Source(std::string("from ") + directory + "\r\n");
        ASSERT_TRUE(client->PutFile(source.get(), "d.txt").ok());
        EXPECT_EQ(server.File("yard/north/d.txt"), std::string("from ") + directory + "\n");
    }
}

TEST_F(FtpClientTest, TlsWhenTheServerOffersIt) {
    const std::vector<std::string> tls = {"--tls", testsupport::TlsFixture("server.pem"),
                                          testsupport::TlsFixture("server.key")};
    // stored tells whether Connect succeeds and the upload follows. encrypted is what the client
    // must report and what the server must have seen, for login and upload alike.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string caFile;
        bool stored;
        bool encrypted;
    };
    std::vector<std::string> required = tls;
    required.push_back("--tls-required");
    const std::vector<std::string> wrongHost = {"--tls", testsupport::TlsFixture("wrong-host.pem"),
                                                testsupport::TlsFixture("wrong-host.key")};
    const Case cases[] = {
        {"offered, trusted through the extra CA file", tls, testsupport::TlsFixture("ca.pem"), true, true},
        {"required by the server", required, testsupport::TlsFixture("ca.pem"), true, true},
        {"offered, the certificate's authority not trusted", tls, "", false, false},
        {"offered, the certificate names another host", wrongHost, testsupport::TlsFixture("ca.pem"), false, false},
        {"offered, the CA file missing", tls, folder_.File("no-ca.pem"), false, false},
        {"not offered", {}, testsupport::TlsFixture("ca.pem"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer server(c.options, {"inbox"});
        ASSERT_NE(server.Port(), 0);
        FtpClient client({}, &cancel_);
        ASSERT_TRUE(client.Open());
        FtpServerAddress address = Address(server);
        address.extraCaFile = c.caFile;
        const FtpStatus connected = client.Connect(address);
        // The certificate is judged within Connect, before the name and password go out. A server
        // that offers no TLS is accepted unencrypted, even when a CA file is given.
        ASSERT_EQ(connected.ok(), c.stored) << connected.detail;
        if (!c.stored) {
            EXPECT_TRUE(connected.tlsProblem) << connected.detail;
            // The login was never sent in the clear.
            EXPECT_TRUE(server.Events("login").empty());
            continue;
        }
        EXPECT_EQ(client.Encrypted(), c.encrypted);
        EXPECT_EQ(!client.TlsDescription().empty(), c.encrypted) << client.TlsDescription();
        ASSERT_TRUE(client.ChangeDirectory("inbox").ok());
        File source = Source("secret report\r\n");
        const FtpStatus stored = client.PutFile(source.get(), "t.txt");
        ASSERT_TRUE(stored.ok()) << stored.detail;
        EXPECT_EQ(server.File("inbox/t.txt"), "secret report\n");
        const std::vector<testsupport::FtpEvent> logins = server.Events("login");
        ASSERT_EQ(logins.size(), 1u);
        // Compares the server's own record with the expectation, so the test does not rest on the
        // client's word alone.
        EXPECT_EQ(logins[0].json["tls"].boolean, c.encrypted);
        const std::vector<testsupport::FtpEvent> stors = server.Events("stor");
        ASSERT_EQ(stors.size(), 1u);
        EXPECT_EQ(stors[0].json["tls"].boolean, c.encrypted);
    }
}

TEST_F(FtpClientTest, AStalledUploadEndsByTheLowSpeedLimitAndLeavesNoFileUnderItsName) {
    FtpTestServer server({"--stall-after", "16384"}, {"inbox"});
    FtpLimits limits;
    limits.lowSpeedSeconds = 1;
    auto client = Session(server, "inbox", limits);
    // 4 << 20 is 4194304 bytes, far more than the 16384 after which the server stalls, so the
    // upload cannot finish by itself.
    File source = Source(std::string(4 << 20, 'r'));
    const FtpStatus stalled = client->PutFile(source.get(), "big.txt");
    EXPECT_EQ(stalled.code, 28) << stalled.detail;  // CURLE_OPERATION_TIMEDOUT
    // The final name comes only from the rename, which follows a completed upload.
    EXPECT_FALSE(server.File("inbox/big.txt").has_value());
    EXPECT_EQ(server.Events("stalled").size(), 1u);
}

TEST_F(FtpClientTest, AbortEndsAStalledUploadAtOnceAndEveryLaterStep) {
    FtpTestServer server({"--stall-after", "16384"}, {"inbox"});
    auto client = Session(server);  // the default limits would wait most of a minute
    File source = Source(std::string(4 << 20, 'r'));
    // PutFile blocks the test's thread, so the abort comes from another one. It waits until the
    // server reports the stall, so that it hits a running transfer and not the login.
    std::thread stopper([this, &server] {
        while (server.Events("stalled").empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cancel_.Abort();
    });
    const FtpStatus aborted = client->PutFile(source.get(), "big.txt");
    stopper.join();
    EXPECT_EQ(aborted.code, 42) << aborted.detail;  // CURLE_ABORTED_BY_CALLBACK

    // An abort stays in force for whatever shares cancel_: a new client gets the same code from
    // Connect, and the login count stays at the 1 of the first session.
    FtpClient next({}, &cancel_);
    ASSERT_TRUE(next.Open());
    EXPECT_EQ(next.Connect(Address(server)).code, 42);
    EXPECT_EQ(server.Events("login").size(), 1u);
}

TEST(FtpHostText, HostsAsLibcurlMustBeGivenThem) {
    struct Case {
        const char* host;
        std::optional<std::string> text;
    };
    // In a URL, @ ends the user part, / starts the path and : starts the port, so a host name
    // containing one of them would change its meaning and gives no text. ::1 is an IPv6 address
    // and gets the brackets that keep its colons apart from a port.
    const Case cases[] = {
        {"ftp.yard.example", "ftp.yard.example"},
        {"010.001.002.003", "10.1.2.3"},  // zero-padded groups are decimal, not octal
        {"127.0.0.1", "127.0.0.1"},
        {"::1", "[::1]"},
        {"", std::nullopt},
        {"user@evil.example", std::nullopt},
        {"host/path", std::nullopt},
        {"two words", std::nullopt},
        {"host:21", std::nullopt},
        {"line\r\nbreak", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FtpHostText(c.host), c.text) << c.host;
}

}  // namespace
}  // namespace platform
