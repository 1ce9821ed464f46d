#pragma once

// The first FTP setup of a test device pointed at a test FTP server, set up from the office as a user would:
// the device's first start writes its settings file, aei-tool setup fills in the first FTP setup.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/reader_test_support.h"
#include "tests/support/ftp_test_server.h"

namespace readertest {

// The first FTP setup pointed at the server's folder. Its port is left empty, so the server's (ephemeral) port
// is the accounts file's port of setups without one; the setup dialog would refuse an enabled server without
// a port, so the setup is made unchecked. Call it through ASSERT_NO_FATAL_FAILURE.
inline void SetUpFtp(ReaderSession& session, const testsupport::FtpTestServer& server, const std::string& folder,
                     const std::vector<std::string>& moreFields = {}) {
    std::filesystem::create_directories(session.DataDir());
    std::ofstream(session.DataFile("maker accounts.conf")) << "ftp_default_port=" << server.Port() << "\n";
    ASSERT_EQ(session.RunScript("quit\n").status, 0);
    std::vector<std::string> args = {"setup", "--unchecked", "--from", session.DataDir(), "--out", session.DataDir()};
    const std::vector<std::string> fields = {"enabled=1",
                                             "ipAddress=127.0.0.1",
                                             "port=",
                                             "path=" + folder,
                                             std::string("userName=") + testsupport::FtpTestServer::kUser,
                                             std::string("password=") + testsupport::FtpTestServer::kPassword};
    for (const std::string& field : fields) args.push_back("ftpSetup1." + field);
    args.insert(args.end(), moreFields.begin(), moreFields.end());
    const testsupport::ToolRun setup = testsupport::RunTool(args);
    ASSERT_EQ(setup.status, 0) << setup.err;
}

}  // namespace readertest
