/*
 * Checks that a vehicle read by the program is forwarded as a tag message over Bluetooth and the
 * network, by running app::Program inside the test process. Each test first saves forwarding
 * settings into a temporary data folder and then starts the program on that folder, so the order
 * of these two steps matters. A read or a menu command then leaves its trace in three places: the
 * captions of the boxes shown, the message files, and the output queue in the program's state. The
 * last test also connects a pseudo-terminal device and a network device that acknowledge, and
 * waits for the queue to empty.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/reader/program.h"
#include "core/records/record_layout.h"
#include "core/settings/editions.h"
#include "core/settings/maker_accounts.h"
#include "core/store/store.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/manual_clock.h"
#include "platform/queued_answer_shell.h"
#include "platform/unit_id.h"
#include "tests/app/json_reader.h"
#include "tests/comm/network_tag_device.h"
#include "tests/comm/pty_device.h"
#include "tests/support/temp_folder.h"
#include "tests/tags/tag_test_support.h"

namespace {

// How the setup dialogs left the tag forwarding of a data folder.
struct ForwardingSetup {
    // With these defaults Bluetooth forwards without a question while the network channel asks
    // first.
    bool bluetoothAutomatic = true;
    bool networkAutomatic = false;
    bool acknowledge = false;
    // The delivery test replaces this address and port with those of its own device; the other
    // tests look no further than the queue.
    const char* networkAddress = "000.000.000.000";
    int networkPort = 4201;
    std::string accounts;  // the text of "maker accounts.conf", when not empty
};

// Saves the settings of a data folder: Bluetooth tag forwarding (message counter 12) and network forwarding
// enabled as the setup says.
void PrepareForwarding(const std::filesystem::path& dataDir, const ForwardingSetup& how) {
    platform::DataFolder folder(dataDir);
    // ASSERT_TRUE returns from this function alone. The constructor that called it goes on, with
    // the failure already recorded.
    ASSERT_TRUE(folder.Create());
    platform::ManualClock clock;
    platform::QueuedAnswerShell shell;
    core::Diagnostics diagnostics(folder, clock, shell);
    platform::FixedUnitId unitId(platform::UnitId{1, 2, 3, 4, 5, 6, 7, 8});
    core::Store store(core::OptionsForEdition(1), diagnostics, folder, shell, clock, core::MakerAccounts{}, unitId);
    // Loading comes before the changes, so that settings not touched below keep their loaded
    // values.
    store.LoadAtStart();
    // This is a copy: the changes reach the store through UpdateBluetoothTagSetup. The network
    // setup below works the same way.
    core::BluetoothTagSetup bluetooth = store.GetSettings().GetBluetoothTagSetup();
    bluetooth.enabled = 1;
    bluetooth.automaticTransmission = how.bluetoothAutomatic ? 1 : 0;
    bluetooth.requireAcknowledgement = how.acknowledge ? 1 : 0;
    // The counter gives the message its number and its file name: 12 becomes "0012" and "BTTag
    // 0012.txt". The network counter is left alone, and its first message is expected as 0000.
    bluetooth.messageCounter = 12;
    store.GetSettings().UpdateBluetoothTagSetup(bluetooth);
    core::NetworkTagSetup network = store.GetSettings().GetNetworkTagSetup();
    network.enabled = 1;
    network.automaticTransmission = how.networkAutomatic ? 1 : 0;
    network.requireAcknowledgement = how.acknowledge ? 1 : 0;
    core::SetText(network.ipAddress, how.networkAddress);
    network.port = how.networkPort;
    store.GetSettings().UpdateNetworkTagSetup(network);
    // The store ends with this function, so the program under test sees these settings only
    // through the saved files.
    store.SaveAllFilesNow();
    if (!how.accounts.empty()) {
        ASSERT_TRUE(platform::WriteFileAtomically(folder.PathOf(core::kMakerAccountsFileName), how.accounts));
    }
}

ForwardingSetup Automatic(bool bluetoothAutomatic) {
    ForwardingSetup how;
    how.bluetoothAutomatic = bluetoothAutomatic;
    return how;
}

// Members are destroyed in reverse order, so the program goes first, while the boxes its observer
// fills and the temporary folder still exist. The observer holds this object's address, so a run
// must not be moved.
struct ForwardingRun {
    testsupport::TempFolder temp;
    std::vector<std::string> boxes;
    app::ProgramConfig config;
    std::unique_ptr<app::Program> program;

    explicit ForwardingRun(bool bluetoothAutomatic) : ForwardingRun(Automatic(bluetoothAutomatic)) {}
    explicit ForwardingRun(const ForwardingSetup& how) {
        config.dataDir = temp.Path() / "data";
        config.options = core::OptionsForEdition(1);
        // A fixed start time makes the message text predictable: the messages show it to the
        // minute, as "03/21/2025 09:05".
        config.startTime = platform::LocalTime{2025, 3, 21, 9, 5, 3};
        PrepareForwarding(config.dataDir, how);
        app::ProgramObserver observer;
        observer.box = [this](const platform::QueuedAnswerShell::Box& box) { boxes.push_back(box.caption); };
        program = std::make_unique<app::Program>(config, observer);
        // A constructor cannot use the ASSERT macros, because they return from the function.
        EXPECT_TRUE(program->Start());
    }
    // A file that is missing reads as empty text, so a comparison fails with a readable
    // difference.
    std::string Read(const std::string& name) const {
        return platform::ReadWholeFile((config.dataDir / name).string()).value_or("");
    }
    // The files of the queued tag messages of that type, in queue order.
    std::vector<std::string> QueuedFiles(int type) {
        std::vector<std::string> files;
        const auto state = jsontest::Parse(program->State().Text());
        if (!state) return files;
        for (const jsontest::Value& entry : (*state)["outputQueue"].items) {
            if (entry["type"].number != type) continue;
            // Checked here so that each test that lists the queue also covers this rule.
            EXPECT_EQ(entry["track"].type, jsontest::Value::Type::Null) << "a tag message belongs to no track";
            for (const jsontest::Value& file : entry["files"].items) files.push_back(file.text);
        }
        return files;
    }
};

// Cuts the reference tag to its first 20 bytes, so the tag must have at least that many.
std::vector<std::uint8_t> RailcarBytes() {
    const auto bytes = tagtest::ReferenceRailcar().Bytes();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20);
}

TEST(ReaderTagForwardingTest, AReadVehicleIsForwardedOnEachEnabledChannelAsTheSetupSays) {
    ForwardingRun run(/*bluetoothAutomatic=*/true);
    // The network channel asks; nothing queued: its question takes its first button, Yes.
    ASSERT_TRUE(run.program->Read({RailcarBytes()}).handled);
    EXPECT_EQ(run.boxes, std::vector<std::string>{"Network AEI Tag Transmit"});
    // The whole file is compared: time, message number, then the quoted tag fields, closed by a
    // line end.
    EXPECT_EQ(run.Read("BTTag 0012.txt"),
              "03/21/2025 09:05,0012,\"51\",\"1\",\"19\",\"UP  \",\"12345\",\"Right\",\"600\",\"4\",\"1\",\"2\"\r\n");
    // Type 10 entries hold the Bluetooth files and type 24 entries the network files.
    EXPECT_EQ(run.QueuedFiles(10), std::vector<std::string>{"BTTag 0012.txt"});
    EXPECT_EQ(run.QueuedFiles(24), std::vector<std::string>{"TCPIPTag 0000.txt"});
}

TEST(ReaderTagForwardingTest, TheSendTagCommandsForwardTheShownVehicleWithoutAsking) {
    ForwardingRun run(/*bluetoothAutomatic=*/false);
    // Answers are used in the order the boxes open, so the first No goes to Bluetooth and the
    // second to the network.
    run.program->Shell().Script().QueueAnswer(platform::BoxResult::No);
    run.program->Shell().Script().QueueAnswer(platform::BoxResult::No);
    ASSERT_TRUE(run.program->Read({RailcarBytes()}).handled);
    EXPECT_EQ(run.boxes, (std::vector<std::string>{"Bluetooth AEI Tag Transmit", "Network AEI Tag Transmit"}));
    EXPECT_TRUE(run.QueuedFiles(10).empty());

    EXPECT_TRUE(run.program->RunMenuCommand(1028));
    EXPECT_TRUE(run.program->RunMenuCommand(1029));
    EXPECT_EQ(run.boxes.size(), 2u) << "the commands ask nothing";
    // The number is still 0012: the question answered No used up no number.
    EXPECT_EQ(run.QueuedFiles(10), std::vector<std::string>{"BTTag 0012.txt"});
    EXPECT_EQ(run.QueuedFiles(24), std::vector<std::string>{"TCPIPTag 0000.txt"});
    // The network line sets its number off with blanks, as ", 0000 ", where the Bluetooth line has
    // ",0012,".
    EXPECT_NE(run.Read("TCPIPTag 0000.txt").find(", 0000 \"51\",\"1\",\"19\",\"UP  \",\"12345\""), std::string::npos);
}

TEST(ReaderTagForwardingTest, TheSendTagCommandsDoNothingWhileNoVehicleIsShown) {
    ForwardingRun run(/*bluetoothAutomatic=*/true);
    // The commands still report true with no vehicle to send; the empty queues show that nothing
    // was forwarded.
    EXPECT_TRUE(run.program->RunMenuCommand(1028));
    EXPECT_TRUE(run.program->RunMenuCommand(1029));
    EXPECT_TRUE(run.QueuedFiles(10).empty());
    EXPECT_TRUE(run.QueuedFiles(24).empty());
}

// The paired device behind a pseudo-terminal: answers each message it receives with the acknowledgement of
// the message's number, on a thread of its own while the program runs.
class AcknowledgingPairedDevice {
  public:
    explicit AcknowledgingPairedDevice(const std::filesystem::path& link) : device_(link) {
        thread_ = std::thread([this] {
            std::string received;
            while (!stop_) {
                // Text is collected across passes, so a greeting or message that arrives in pieces
                // is put together before it is examined.
                received += device_.Receive(20);
                // The reader thread greets the device with "Test" when it starts.
                if (received.starts_with("Test")) received.erase(0, 4);
                // A message line: "MM/DD/YYYY HH:MM,NNNN,..." ending in "\r\n".
                const std::size_t end = received.find("\r\n");
                if (end == std::string::npos) continue;
                const std::string line = received.substr(0, end + 2);
                // Removes this line alone; the start of a following message stays for the next
                // pass.
                received.erase(0, end + 2);
                const std::size_t comma = line.find(',');
                // The number needs four characters after the comma. In "03/21/2025 09:05,0012,"
                // the comma is at index 16, so the line must have at least 21 characters. A
                // shorter line gets no answer.
                if (comma == std::string::npos || line.size() < comma + 5) continue;
                {
                    // The program's thread reads the list through Messages while this thread adds
                    // to it. The lock is released before sending.
                    std::lock_guard lock(mutex_);
                    messages_.push_back(line);
                }
                // The message is stored before its acknowledgement goes out, so once the program
                // has seen the acknowledgement, Messages already contains it. Message 0012 is
                // answered with "ACK,0012".
                device_.Send("ACK," + line.substr(comma + 1, 4) + "\r\n");
            }
        });
    }
    ~AcknowledgingPairedDevice() {
        // The thread uses the members, so it must be stopped and joined before they are destroyed.
        // Destroying a thread that was not joined would end the process.
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  private:
    commtest::PtyDevice device_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    std::thread thread_;
};

TEST(ReaderTagForwardingTest, TheSchedulerDeliversForwardedTagsToThePairedAndTheNetworkDevice) {
    // Declared first, so the folder with the device link outlives both the device and the program
    // using it.
    testsupport::TempFolder devices;
    const std::string line = "\"51\",\"1\",\"19\",\"UP  \",\"12345\",\"Right\",\"600\",\"4\",\"1\",\"2\"\r\n";
    const std::string networkMessage = "03/21/2025 09:05, 0000 " + line;
    commtest::NetworkTagDevice network(networkMessage.size(), {"ACK,0000\r\n"});
    // The devices are set up before the program because its settings need the network device's
    // port and the path of this link.
    AcknowledgingPairedDevice paired(devices.Path() / "bt-link");

    ForwardingSetup how;
    // Both channels forward automatically, so no box may open.
    how.networkAutomatic = true;
    how.acknowledge = true;
    how.networkAddress = "127.0.0.1";
    how.networkPort = network.port();
    how.accounts = "com2_device=" + (devices.Path() / "bt-link").string() + "\n";
    ForwardingRun run(how);
    ASSERT_TRUE(run.program->Read({RailcarBytes()}).handled);
    EXPECT_TRUE(run.boxes.empty());

    // The port opens at the third tick; each sender takes its message from the next second on and the
    // devices acknowledge.
    for (int second = 0; second < 30 && (!run.QueuedFiles(10).empty() || !run.QueuedFiles(24).empty()); ++second) {
        // The loop stops once both queues are empty and gives up after 30 rounds, so the queues
        // are checked again below.
        run.program->Wait(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the devices answer in real time
    }
    EXPECT_TRUE(run.QueuedFiles(10).empty());
    EXPECT_TRUE(run.QueuedFiles(24).empty());
    // Both devices get the same tag fields; the part before them differs in number and separators.
    EXPECT_EQ(paired.Messages(), std::vector<std::string>{"03/21/2025 09:05,0012," + line});
    EXPECT_EQ(network.Received(), networkMessage);
    const std::string maint = run.Read("maint log.txt");
    EXPECT_NE(maint.find("Bluetooth comm port is active"), std::string::npos);
}

}  // namespace
