// Reports by FTP (tools/ftp_test_server.py writing into the office's folder, the handheld's own FTP client
// uploading) and by e-mail (tools/smtp_test_server.py delivering into the office's Maildir), the office's
// loop run by the test on the fake clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>

#include "comm/email/email_message.h"
#include "comm/email/quoted_printable.h"
#include "platform/ftp_client.h"
#include "tests/office/fixture_reports.h"
#include "tests/office/office_fixture.h"
#include "tests/support/ftp_test_server.h"
#include "tests/support/port_server_process.h"

namespace {

using officetest::FixtureReport;
using officetest::RunningOffice;

platform::FtpStatus Upload(int port, const std::string& name, const std::string& bytes) {
    platform::FtpClient client(platform::FtpLimits{}, nullptr);
    EXPECT_TRUE(client.Open());
    platform::FtpServerAddress server{
        "127.0.0.1",           port, testsupport::FtpTestServer::kUser, testsupport::FtpTestServer::kPassword, "",
        platform::FtpTls::kOff};
    if (platform::FtpStatus connected = client.Connect(server); !connected.ok()) return connected;
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    platform::FtpStatus stored = client.PutFile(file, name);
    std::fclose(file);
    return stored;
}

office::OfficeConfig FolderConfig(const std::filesystem::path& ftp, const std::filesystem::path& maildir) {
    office::OfficeConfig config;
    config.ftpFolder = ftp;
    config.maildir = maildir;
    config.web.clear();
    return config;
}

// The handheld's client stores under a hidden name and renames it: taken at once. An account that may not
// rename stores in place: taken once quiet for the quiet time.
TEST(OfficeChannels, ReportsUploadedByFtpArrive) {
    struct Case {
        const char* what;
        std::vector<std::string> serverOptions;
        bool waitsForQuiet;
    };
    const Case cases[] = {{"renamed into place", {}, false}, {"written in place", {"--perm", "elwr"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FtpTestServer ftp(c.serverOptions);
        ASSERT_NE(ftp.Port(), 0);
        testsupport::TempFolder mail;
        RunningOffice office(FolderConfig(ftp.Root(), mail.Path()));
        ASSERT_TRUE(office.Start());
        const std::string t94 = FixtureReport("t94_vehicles.txt");
        ASSERT_TRUE(Upload(ftp.Port(), "KVT T94 T7 0017.txt", t94).ok());
        office.office->RunOnce(0);
        EXPECT_EQ(office.office->Store().RecentReports(5).size(), c.waitsForQuiet ? 0u : 1u);
        office.clock.AdvanceMs(2000);
        office.office->RunOnce(0);
        const auto reports = office.office->Store().RecentReports(5);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].channel, "ftp");
        EXPECT_EQ(reports[0].sourceName, "KVT T94 T7 0017.txt");
        EXPECT_TRUE(reports[0].parseError.empty()) << reports[0].parseError;
        // ASCII mode: the server keeps its own line ends, the report is the same.
        EXPECT_EQ(reports[0].vehicleCount, 3);
        // Moved out of the server's folder once stored; a client's hidden temporary file is not the office's.
        for (const std::string& left : ftp.Files()) EXPECT_EQ(left.front(), '.') << left;
        EXPECT_TRUE(std::filesystem::exists(office.state.Path() / "ftp taken" / "KVT T94 T7 0017.txt"));
    }
}

// A minimal SMTP client: the dialogue up to the final "."; the server's last reply.
std::string SendMail(int port, const std::string& message) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "no connection";
    const auto reply = [fd] {
        std::string text;
        char c;
        // One reply (the last line of a multi-line one has a blank after its code).
        while (::recv(fd, &c, 1, 0) == 1) {
            text += c;
            if (c == '\n') {
                const std::size_t start = text.rfind('\n', text.size() - 2);
                const std::string line = text.substr(start == std::string::npos ? 0 : start + 1);
                if (line.size() > 3 && line[3] == ' ') break;
            }
        }
        return text;
    };
    const auto say = [fd, &reply](const std::string& line) {
        [[maybe_unused]] const ssize_t sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        return reply();
    };
    std::string last = reply();
    for (const char* line : {"EHLO handheld\r\n", "MAIL FROM:<reader7@yard.example>\r\n",
                             "RCPT TO:<office@yard.example>\r\n", "DATA\r\n"}) {
        last = say(line);
    }
    last = say(message + ".\r\n");
    say("QUIT\r\n");
    ::close(fd);
    return last;
}

TEST(OfficeChannels, AReportByEmailArrivesThroughTheMaildir) {
    testsupport::TempFolder ftp;
    testsupport::TempFolder mail;
    RunningOffice office(FolderConfig(ftp.Path(), mail.Path()));
    ASSERT_TRUE(office.Start());
    testsupport::PortServerProcess smtp({"/usr/bin/python3", std::string(AEI_SOURCE_DIR) + "/tools/smtp_test_server.py",
                                         "--out", office.state.Path().string(), "--maildir", mail.Path().string()});
    ASSERT_NE(smtp.Port(), 0);

    // The message as the handheld writes it, its attachment quoted-printable.
    const std::string edi = FixtureReport("edi_vehicles.txt");
    comm::EmailMessage message;
    message.from = "reader7@yard.example";
    message.to = {{"office@yard.example", true}};
    message.subject = "Halvex Portable Reader Track Inventory";
    message.attachmentName = "KVT TEXT EDI 301 0004.txt";
    std::string text = comm::EmailHeadText(message) + "The attached Text file ...\r\n\r\n" +
                       comm::AttachmentHeadText(message.attachmentName);
    comm::QuotedPrintableEncoder encoder;
    encoder.Encode(edi, text);
    encoder.Finish(text);
    text += comm::AttachmentTailText() + "\r\n";
    ASSERT_EQ(SendMail(smtp.Port(), text).substr(0, 3), "250");

    office.office->RunOnce(0);  // delivered by a rename into new/: taken at once
    const auto reports = office.office->Store().RecentReports(5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].channel, "e-mail");
    EXPECT_EQ(reports[0].readerId, "reader7@yard.example");
    EXPECT_EQ(reports[0].sourceName, "KVT TEXT EDI 301 0004.txt");
    EXPECT_EQ(office.office->Store().Report(reports[0].id)->original, edi);
    EXPECT_TRUE(std::filesystem::is_empty(mail.Path() / "new"));
    std::vector<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(mail.Path() / "cur")) {
        seen.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].ends_with(":2,S")) << seen[0];
}

}  // namespace
