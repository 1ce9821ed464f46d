// The reference host receiver against the handheld's own host link sender, and against hand-played
// handhelds for what the sender never does (a short transfer, an unknown request).
#include "app/tool/host_receiver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "comm/host_link.h"
#include "comm/send_result.h"
#include "comm/tcp_transfer.h"
#include "core/records/record_layout.h"
#include "platform/tcp_client.h"
#include "tests/support/host_receiver_process.h"
#include "tests/support/regex_text.h"
#include "tests/support/settings_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_runner.h"

namespace tool {
namespace {

using namespace std::chrono_literals;

// The receiver on its own thread, stopped (as by a signal) when the test ends.
class RunningReceiver {
  public:
    RunningReceiver() : stop_(::eventfd(0, EFD_CLOEXEC)) {
        const platform::Status listening = receiver_.Listen("127.0.0.1:0");
        EXPECT_TRUE(listening.ok()) << listening.ToString();
        thread_ = std::thread([this] { receiver_.Run(stop_); });
    }
    ~RunningReceiver() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(stop_);
    }
    int port() const { return receiver_.Port(); }
    const testsupport::TempFolder& dir() const { return dir_; }
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::filesystem::path> Files() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

  private:
    testsupport::TempFolder dir_;
    std::mutex mutex_;
    std::vector<std::string> events_;
    // Declared after the folder, the mutex and the event list because its initialiser uses the
    // first and its callback the other two. Members are destroyed in reverse order, so those three
    // also outlive it.
    HostReceiver receiver_{dir_.Path(), [this](const app::JsonObject& event) {
                               std::lock_guard lock(mutex_);
                               events_.push_back(event.Text());
                           }};
    int stop_;
    std::thread thread_;
};

// One handheld: its settings pointed at the receiver, its host link and its connection.
struct Handheld {
    // The setup record is read, changed and handed back, which leaves its other fields as the
    // fixture had them. The host record starts from its initial values, with just the address and
    // port filled in.
    Handheld(const char* reader, const char* serial, int port) {
        core::SetupRecord setup = world.settings->GetSetupRecord();
        core::SetText(setup.ReaderIdentifier, reader);
        core::SetText(setup.UnitSerialNumber, serial);
        world.settings->UpdateSetupRecord(setup);
        core::HostSetupRecord host{};
        core::SetText(host.serverIpAddress, "127.0.0.1");
        host.serverPort = port;
        world.settings->UpdateHostSetupData(host);
    }
    // Sends a file of that content as a type 6 message; the host link's result.
    int SendFile(const std::string& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before Send asks the host link to read it.
        std::ofstream(world.dir.File("edi.txt"), std::ios::binary) << bytes;
        return Send(core::kMessageHostFile, "edi.txt");
    }
    // The message carries the file's name and not its content. A link test passes an empty name,
    // since it has no file to send.
    int Send(int type, const char* file) {
        core::QueuedMessage message{core::MessageTicket{0, 1}, core::EmptyOutputMessage()};
        message.message.messageType = type;
        core::SetText(message.message.fileToSend, file);
        return link.SendHostMessage(message, transfer);
    }
    // Must stay ahead of the transfer and the link, whose initialisers take the clock,
    // diagnostics, folder and settings from it.
    testsupport::SettingsFixture world;
    comm::TcpTransfer transfer{world.clock};
    comm::HostLink link{world.diag, world.folder, *world.settings};
};

// The letters repeat every 23 bytes, from 'A' to 'W' or from 'a' to 'w'. As 23 does not divide the
// block sizes, a lost block shows: dropping 1000 bytes shifts the pattern by 11 letters.
std::string Letters(std::size_t size, char first) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(first + i % 23);
    return bytes;
}

// Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HostReceiver, TwoHandheldsSendingAtOnceBothArriveWhole) {
    RunningReceiver receiver;
    Handheld first("RDR1", "1111", receiver.port());
    Handheld second("RDR2", "2222", receiver.port());
    const std::string a = Letters(250'000, 'A');  // large enough that the two transfers overlap
    const std::string b = Letters(180'000, 'a');
    // Each result is written by one sending thread and read after both joins, so neither needs a
    // lock.
    int resultA = -1;
    int resultB = -1;
    std::thread one([&] { resultA = first.SendFile(a); });
    std::thread two([&] { resultB = second.SendFile(b); });
    one.join();
    two.join();
    EXPECT_EQ(resultA, comm::kSendOk);
    EXPECT_EQ(resultB, comm::kSendOk);

    // The names begin with the reader identifier, so sorting puts the RDR1 file first whichever
    // transfer ended first.
    const auto files = receiver.Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(testsupport::RegexMatch(files[0].filename().string(), R"(RDR1_1111_\d{8}-\d{6}\.txt)")) << files[0];
    EXPECT_TRUE(testsupport::RegexMatch(files[1].filename().string(), R"(RDR2_2222_\d{8}-\d{6}\.txt)")) << files[1];
    EXPECT_EQ(Read(files[0]), a);
    EXPECT_EQ(Read(files[1]), b);

    int received = 0;
    // The two transfers may finish in either order, so the reader named in an event decides which
    // size and serial number to expect. Events of other kinds are passed over.
    for (const std::string& event : receiver.Events()) {
        if (event.find("\"event\":\"received\"") == std::string::npos) continue;
        ++received;
        // The match stops at the colon because the sender's port is chosen by the system and
        // differs from run to run.
        EXPECT_NE(event.find("\"from\":\"127.0.0.1:"), std::string::npos) << event;
        const bool isA = event.find("\"reader\":\"RDR1\"") != std::string::npos;
        EXPECT_NE(event.find(isA ? "\"bytes\":250000" : "\"bytes\":180000"), std::string::npos) << event;
        EXPECT_NE(event.find(isA ? "\"serial\":\"1111\"" : "\"serial\":\"2222\""), std::string::npos) << event;
    }
    EXPECT_EQ(received, 2);
}

TEST(HostReceiver, A2500ByteFileArrivesWholeFromItsPieces) {
    RunningReceiver receiver;
    Handheld handheld("RDR7", "4146384932", receiver.port());
    const std::string bytes = Letters(2500, 'A');
    ASSERT_EQ(handheld.SendFile(bytes), comm::kSendOk);
    const auto files = receiver.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Read(files[0]), bytes);

    // The handheld's communication log: PORTABLE, the pieces of its three blocks, FIN with the count.
    std::vector<std::size_t> pieces;
    std::string fin;
    // The log shows how the sender cut up the file, which the stored copy cannot, since it arrives
    // joined together again.
    std::istringstream log(handheld.world.dir.Read("comm log.txt"));
    for (std::string line; std::getline(log, line);) {
        // getline splits at the line feed and leaves the carriage return, which would add one to
        // the size of each piece.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t at = line.find(" T (TCP/IP) ");
        if (at == std::string::npos) continue;
        // Twelve is the length of the marker searched for above, both of its outer spaces
        // included, so the text starts at the first byte sent.
        const std::string text = line.substr(at + 12);
        // The test content is letters without commas or line ends, so a piece of it cannot pass
        // for a PORTABLE or FIN line, nor be split over two log lines.
        if (text.starts_with("FIN,")) {
            fin = text;
        } else if (!text.starts_with("PORTABLE,")) {
            pieces.push_back(text.size());
        }
    }
    // The 2500 bytes go as blocks of 1000, 1000 and 500, and no piece is longer than 350. A full
    // block gives 350, 350 and 300, and the last one gives 350 and 150.
    EXPECT_EQ(pieces, (std::vector<std::size_t>{350, 350, 300, 350, 350, 300, 350, 150}));
    EXPECT_EQ(fin, "FIN,\"02500\"");
}

TEST(HostReceiver, NothingIsOverwrittenAndNamesKeepToSafeCharacters) {
    RunningReceiver receiver;
    // Both values hold characters that would matter in a path. The dots, slashes and the space
    // become underscores, so "../R D" turns into "___R_D" and "7/7" into "7_7".
    Handheld handheld("../R D", "7/7", receiver.port());
    ASSERT_EQ(handheld.SendFile("one"), comm::kSendOk);
    ASSERT_EQ(handheld.SendFile("two"), comm::kSendOk);
    ASSERT_EQ(handheld.SendFile(""), comm::kSendOk) << "an empty file";
    const auto files = receiver.Files();
    ASSERT_EQ(files.size(), 3u) << "every file kept, even within one second";
    std::vector<std::string> contents;
    for (const auto& file : files) {
        EXPECT_TRUE(file.filename().string().starts_with("___R_D_7_7_")) << file;
        EXPECT_EQ(file.parent_path(), receiver.dir().Path());
        contents.push_back(Read(file));
    }
    // The names need not sort in the order of sending, so the contents are compared as a sorted
    // set. The empty file comes first.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"", "one", "two"}));
}

// The raw client checks the exact shape of the reply, and the handheld's own link test then shows
// that the real sender accepts it. Neither exchange may leave a file behind.
TEST(HostReceiver, ATimeRequestGetsTheDateAndTimeThatPassesTheLinkTest) {
    RunningReceiver receiver;
    platform::TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", receiver.port(), 2s).ok());
    ASSERT_EQ(client.Send("TIME,\"RDR1\"\r\n"), 0);
    const std::string reply = client.Receive(200).bytes;
    EXPECT_TRUE(testsupport::RegexMatch(reply, R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\r\n)")) << reply;
    client.Close();

    Handheld handheld("RDR1", "1", receiver.port());
    EXPECT_EQ(handheld.Send(core::kMessageHostTest, ""), comm::kSendOk);
    EXPECT_TRUE(receiver.Files().empty());
}

TEST(HostReceiver, AShortTransferIsNotStoredAndIsAnsweredNak) {
    RunningReceiver receiver;
    struct Case {
        const char* sent;  // after the PORTABLE line
        bool closeAfter;   // the handheld goes without a FIN
        const char* reply;
    };
    // Ten bytes are sent in each case. The FIN counts of 11 and 9 sit on either side of that, and
    // the last case ends the stream with no FIN at all.
    const Case cases[] = {
        {"abcdefghij"
         "FIN,\"00011\"\r\n",
         false, "NAK\r\n"},
        {"abcdefghij"
         "FIN,\"00009\"\r\n",
         false, "NAK\r\n"},
        {"abcdefghij", true, "NAK\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        platform::TcpClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", receiver.port(), 2s).ok());
        ASSERT_EQ(client.Send("PORTABLE,\"RDR1\",\"1\"\r\n"), 0);
        EXPECT_EQ(client.Receive(100).bytes, "ACK\r\n");
        ASSERT_EQ(client.Send(c.sent), 0);
        // Shutting down just the sending side gives the receiver an end of stream while this side
        // can still read the answer. A full close would lose the NAK.
        if (c.closeAfter) ::shutdown(client.Descriptor(), SHUT_WR);
        EXPECT_EQ(client.Receive(100).bytes, c.reply);
        client.Close();
    }
    EXPECT_TRUE(receiver.Files().empty());
    // Events are added on the receiver's thread and may lag behind the replies. The loop waits up
    // to 100 times 10 ms, about one second, and ends early once four events of whatever kind are
    // in.
    for (int i = 0; i < 100 && receiver.Events().size() < 4; ++i) std::this_thread::sleep_for(10ms);
    int refused = 0;
    for (const std::string& event : receiver.Events())
        refused += event.find("\"event\":\"refused\"") != std::string::npos;
    EXPECT_EQ(refused, 3);
}

// A FIN line whose count matches is part of the file when more bytes follow it at once: the receiver waits
// the quiet time before its ACK, and the file holds everything up to the last FIN.
TEST(HostReceiver, AMatchingFinFollowedByMoreBytesIsNotTheEnd) {
    RunningReceiver receiver;
    platform::TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", receiver.port(), 2s).ok());
    ASSERT_EQ(client.Send("PORTABLE,\"RDR1\",\"1\"\r\n"), 0);
    EXPECT_EQ(client.Receive(100).bytes, "ACK\r\n");
    const std::string file = "ABCFIN,\"00003\"\r\nMORE";
    ASSERT_EQ(client.Send("ABCFIN,\"00003\"\r\n"), 0);
    ASSERT_EQ(client.Send("MORE"), 0);
    ASSERT_EQ(client.Send("FIN,\"" + std::string(5 - std::to_string(file.size()).size(), '0') +
                          std::to_string(file.size()) + "\"\r\n"),
              0);
    EXPECT_EQ(client.Receive(100).bytes, "ACK\r\n");
    client.Close();
    const std::vector<std::filesystem::path> files = receiver.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Read(files[0]), file);
}

// A program that watches the folder sees the report's name only once the file is written and closed: it
// is written under a hidden temporary name first, which is gone afterwards.
TEST(HostReceiver, AReportTakesItsNameOnlyWhenWrittenWhole) {
    RunningReceiver receiver;
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, receiver.dir().Path().c_str(), IN_CREATE | IN_CLOSE_WRITE), 0);
    Handheld handheld("RDR7", "4146384932", receiver.port());
    ASSERT_EQ(handheld.SendFile(Letters(2500, 'a')), comm::kSendOk);

    std::vector<std::string> seen;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            seen.push_back(std::string(event->mask & IN_CREATE ? "create " : "closed ") + event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    const std::vector<std::filesystem::path> files = receiver.Files();
    ASSERT_EQ(files.size(), 1u) << "no temporary file is left";
    const std::string name = files[0].filename().string();
    EXPECT_EQ(Read(files[0]), Letters(2500, 'a'));
    ASSERT_FALSE(seen.empty());
    const std::string hidden = "." + name + ".part";
    EXPECT_EQ(seen, (std::vector<std::string>{"create " + hidden, "closed " + hidden, "create " + name}));
}

// A complete line that is neither a TIME nor a PORTABLE request still gets an answer, so the other
// side is not left waiting.
TEST(HostReceiver, AnUnknownRequestIsAnsweredNak) {
    RunningReceiver receiver;
    platform::TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", receiver.port(), 2s).ok());
    ASSERT_EQ(client.Send("HELLO\r\n"), 0);
    EXPECT_EQ(client.Receive(100).bytes, "NAK\r\n");
}

TEST(FinLine, IsFoundOnlyAsTheLastLineAndTellsWhetherTheCountAgrees) {
    EXPECT_EQ(FindFinLine("abcFIN,\"00003\"\r\n")->fileBytes, 3u);
    // Three bytes stand ahead of FIN, so a count of 00003 agrees. A wrong count such as 00004
    // still yields a result, with matches false, which keeps it apart from finding no FIN line.
    EXPECT_TRUE(FindFinLine("abcFIN,\"00003\"\r\n")->matches);
    EXPECT_TRUE(FindFinLine("FIN,\"00000\"\r\n")->matches);
    EXPECT_FALSE(FindFinLine("abcFIN,\"00004\"\r\n")->matches);
    // With bytes after it, the FIN text counts as file content. The count must also be made of
    // decimal digits, so "0x003" and an empty count give no result.
    EXPECT_FALSE(FindFinLine("abcFIN,\"00003\"\r\nmore"));
    EXPECT_FALSE(FindFinLine("abcFIN,\"0x003\"\r\n"));
    EXPECT_FALSE(FindFinLine("abcFIN,\"\"\r\n"));
}

TEST(HostReceiver, AListenAddressWithoutAUsablePortIsRefused) {
    testsupport::TempFolder dir;
    HostReceiver receiver(dir.Path(), nullptr);
    const struct {
        const char* address;
        const char* fault;
    } cases[] = {
        {"127.0.0.1:65536", "the port must be 0 to 65535"},
        {"127.0.0.1:99999999999999999999", "the port must be 0 to 65535"},
        {"127.0.0.1:-1", "the port must be a number"},
        {"127.0.0.1:", "--listen needs ADDRESS:PORT"},
    };
    for (const auto& c : cases) {
        const platform::Status refused = receiver.Listen(c.address);
        ASSERT_TRUE(refused.IsInvalidArgument()) << c.address << ": " << refused.ToString();
        EXPECT_EQ(refused.message().rfind(c.fault, 0), 0u) << refused.message();
    }
}

TEST(HostReceiverCommand, ListensPrintsItsPortAndEndsCleanlyOnSigterm) {
    testsupport::TempFolder dir;
    // This runs the built executable, so the command line, the printed port and the signal
    // handling are tested along with the receiver.
    testsupport::HostReceiverProcess process(AEI_BINARY_DIR "/app/aei-tool", dir.Path().string());
    ASSERT_NE(process.port(), 0) << "no listening line";

    Handheld handheld("RDR9", "9", process.port());
    EXPECT_EQ(handheld.SendFile("hello"), comm::kSendOk);
    // The port was taken from the listening line, so the next line of output is the event for the
    // file just sent.
    EXPECT_NE(process.ReadLine().find("\"event\":\"received\""), std::string::npos);
    EXPECT_EQ(process.Stop(), 0) << "ended by the signal instead of exiting";
}

// A port that another program listens on is a failure at run time (exit 1) that names the port and the
// cause; an address that is no address stays a usage error (exit 2).
TEST(HostReceiverCommand, APortInUseFailsAtRunTimeAndAMalformedOneIsAUsageError) {
    testsupport::TempFolder dir;
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string taken = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    const struct {
        std::string listen;
        int status;
        std::string err;
    } cases[] = {
        {taken, 1, "aei-tool host-receiver: cannot listen on " + taken + ": Address already in use\n"},
        {"127.0.0.1:65536", 2,
         "aei-tool host-receiver: the port must be 0 to 65535: \"65536\"; try \"aei-tool host-receiver --help\"\n"},
    };
    for (const auto& c : cases) {
        const testsupport::ToolRun run =
            testsupport::RunTool({"host-receiver", "--listen", c.listen, "--dir", dir.Path().string()});
        EXPECT_EQ(run.status, c.status) << c.listen;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "") << "nothing listened";
    }
    ::close(holder);
}

}  // namespace
}  // namespace tool
