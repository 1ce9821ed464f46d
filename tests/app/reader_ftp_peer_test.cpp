// The headless program uploading to an FTP server on 127.0.0.1, set up from the office as a user would: the
// device's first start writes its settings file, aei-tool setup fills in the first FTP setup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/app/reader_ftp_setup.h"
#include "tests/app/reader_test_support.h"
#include "tests/support/ftp_test_server.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::SetUpFtp;
using readertest::TrackTag;
using testsupport::FtpTestServer;
using testsupport::WithServerLineEnds;

TEST(ReaderFtpTest, AFinishedTrackAndTheMenusTestFileArriveWhole) {
    FtpTestServer server({}, {"yard/inbox"});
    ASSERT_NE(server.Port(), 0);
    ReaderSession session;
    ASSERT_NO_FATAL_FAILURE(SetUpFtp(session, server, "yard/inbox"));

    const ReaderRun run =
        session.RunScript("read " + TrackTag('N', 5, "201") + "\nwait 2\n" +                                        //
                          "read " + readertest::Railcar("UP", 1001) + "\nwait 2\n" +                                //
                          "read " + readertest::Railcar("UP", 1002) + "\nwait 2\n" +                                //
                          "answer Yes\nfill \"Send to FTP Server (see Setup)\" 1\nfill \"Send as a T94 File\" 1\n"  //
                          "answer Send\nanswer OK\n"                                                                //
                          "read " +
                          TrackTag('N', 55, "201") + "\nwait 2\n" +  //
                          "menu 40089\n"                             //
                          "settle 20\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_TRUE(run.Of("warning").empty()) << run.out;
    EXPECT_EQ(run.err.find("ThreadSanitizer"), std::string::npos) << run.err;
    EXPECT_TRUE(run.LastState()["outputQueue"].items.empty()) << run.out;

    const std::vector<std::string> files = server.Files("yard/inbox");
    ASSERT_EQ(files.size(), 2u) << "no temporary file is left behind";
    const std::string& testFile = files[0];
    const std::string& report = files[1];
    EXPECT_TRUE(testFile.starts_with("FTP Test Portable 03-21-2025 ")) << testFile;
    ASSERT_TRUE(report.starts_with("KVT T94 201 ")) << report;
    // The report as the handheld wrote it, with the server's own line ends (an ASCII upload).
    EXPECT_EQ(server.File("yard/inbox/" + report), WithServerLineEnds(session.ReadData(report)));
    EXPECT_NE(server.File("yard/inbox/" + report).value_or("").find("UP  0000001002"), std::string::npos);
    std::string twelveLines = "START\n";
    for (int i = 0; i < 10; ++i) twelveLines += "FTP Test Record 0" + std::to_string(i) + "\n";
    twelveLines += "END\n";
    EXPECT_EQ(server.File("yard/inbox/" + testFile), twelveLines);
    for (const testsupport::FtpEvent& stor : server.Events("stor")) EXPECT_EQ(stor.Text("type"), "a");

    const std::string comm = session.ReadData("comm log.txt");
    EXPECT_NE(comm.find("(FTP) File \"" + report + "\" sent to FTP server \"127.0.0.1\""), std::string::npos) << comm;
    EXPECT_EQ(comm.find(FtpTestServer::kPassword), std::string::npos);
}

// Another program on the device drops an OEM FTP file into the transmit folder: within the minute it is
// checked, queued and its data part uploaded under the name it gives, and the file is gone.
TEST(ReaderFtpTest, AnOemFtpFileDroppedIntoTheFolderIsUploadedWithinTheMinute) {
    FtpTestServer server({}, {"inbox"});
    ASSERT_NE(server.Port(), 0);
    ReaderSession session;
    const std::string transmit = session.Temp().File("oem");
    const std::string status = session.Temp().File("status");
    std::filesystem::create_directories(transmit);
    std::filesystem::create_directories(status);
    ASSERT_NO_FATAL_FAILURE(
        SetUpFtp(session, server, "inbox", {"setup.OemTransmitFolder=" + transmit, "setup.OemStatusFolder=" + status}));
    const std::string data = "ABCD 1,42.5\r\nEFGH 2,39.0\r\n";
    ASSERT_TRUE(
        platform::WriteFileAtomically(transmit + "/oem scale.txt", "SETUP,FTP,DEFAULT,,,,,weights.csv\r\n" + data));

    const ReaderRun run = session.RunScript("wait 61\nsettle 20\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.Of("error").empty()) << run.out;
    EXPECT_TRUE(run.LastState()["outputQueue"].items.empty()) << run.out;
    EXPECT_EQ(server.Files("inbox"), std::vector<std::string>{"weights.csv"});
    EXPECT_EQ(server.File("inbox/weights.csv"), WithServerLineEnds(data));
    EXPECT_FALSE(std::filesystem::exists(transmit + "/oem scale.txt"));
    EXPECT_FALSE(std::filesystem::exists(session.DataFile("ftptempfile.txt")));
}

}  // namespace
