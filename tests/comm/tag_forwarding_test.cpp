#include "comm/tag_forwarding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/comm/comm_fixture.h"

namespace comm {
namespace {

using platform::BoxResult;

// The railcar's message line: the length split over two fields is written once.
constexpr const char* kRailcarLine = "\"51\",\"1\",\"19\",\"UP  \",\"12345\",\"Right\",\"600\",\"4\",\"1\",\"2\"\r\n";

class TagForwardingTest : public ::testing::Test {
  protected:
    // The fixed clock gives the "03/07/2025 08:04" at the start of the expected files. Both
    // channels start enabled and automatic, so a test that needs a question or a disabled channel
    // must change that itself.
    TagForwardingTest() {
        world->clock.Set(platform::LocalTime{2025, 3, 7, 8, 4, 0});
        Bluetooth([](core::BluetoothTagSetup& s) {
            s.enabled = 1;
            s.automaticTransmission = 1;
        });
        Network([](core::NetworkTagSetup& s) {
            s.enabled = 1;
            s.automaticTransmission = 1;
        });
    }

    template <typename Fn>
    void Bluetooth(Fn change) {
        // The whole record is read, changed and stored again, so fields the test does not name
        // keep their values.
        core::BluetoothTagSetup s = world->Settings().GetBluetoothTagSetup();
        change(s);
        world->Settings().UpdateBluetoothTagSetup(s);
    }
    template <typename Fn>
    void Network(Fn change) {
        core::NetworkTagSetup s = world->Settings().GetNetworkTagSetup();
        change(s);
        world->Settings().UpdateNetworkTagSetup(s);
    }

    core::OutputQueue& Queue() { return world->store->GetOutputQueue(); }
    TagForwarding Forwarding() {
        return TagForwarding({world->diag, world->folder, world->clock, world->shell, world->Settings(),
                              world->store->GetStoreFiles(), Queue(), world->formats});
    }
    // The queued entry at an index, checked to be there.
    core::OutputMessage Entry(int index) {
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // After a failure the caller still gets the entry and goes on.
        core::OutputMessage m = Queue().GetMessageOutQue(index);
        EXPECT_EQ(m.inUse, 1) << index;
        return m;
    }

    // Initialized here so that it exists before the constructor's body sets the clock and the
    // channels.
    std::unique_ptr<commtest::CommFixture> world = std::make_unique<commtest::CommFixture>();
};

TEST_F(TagForwardingTest, EachChannelWritesItsMessageFileQueuesItAndSavesItsCounter) {
    Bluetooth([](core::BluetoothTagSetup& s) { s.messageCounter = 7; });
    Network([](core::NetworkTagSetup& s) { s.messageCounter = 41; });
    // The network half runs after a Restart and still needs its counter of 41, so the settings
    // must be in the files before the first forwarding.
    world->store->SaveAllFilesNow();
    {
        TagForwarding forwarding = Forwarding();
        // The calls go through the interface, which has no force argument, so this also covers the
        // path on which the channel's own settings decide.
        tags::TagForwarders& intakePort = forwarding;
        intakePort.ForwardBluetoothTag(world->Railcar());
        // The number is padded to four digits in both the file name and the line. This channel
        // puts it between commas, the network one between spaces.
        EXPECT_EQ(world->Read("BTTag 0007.txt"), std::string("03/07/2025 08:04,0007,") + kRailcarLine);
        const core::OutputMessage m = Entry(0);
        EXPECT_EQ(m.messageType, core::kMessageBluetoothTag);
        EXPECT_EQ(core::TextOf(m.sourceFileName), "BTTag 0007.txt");
        EXPECT_EQ(core::TextOf(m.fileToSend), "");
        EXPECT_EQ(m.trackIndex, 7) << "the entry carries the number the acknowledgement names";
        EXPECT_EQ(m.messageNumber, -1);
        EXPECT_EQ(m.creationTime, platform::LocalStamp32(world->clock));
    }
    // The advanced counter was saved with the settings: a new start of the program has it.
    world->Restart();
    EXPECT_EQ(world->Settings().GetBluetoothTagSetup().messageCounter, 8);
    {
        // A new forwarder for the restarted store. Its entry is again expected at index 0, so the
        // Bluetooth entry must not be in the queue any more.
        TagForwarding forwarding = Forwarding();
        tags::TagForwarders& intakePort = forwarding;
        intakePort.ForwardNetworkTag(world->Railcar());
        EXPECT_EQ(world->Read("TCPIPTag 0041.txt"), std::string("03/07/2025 08:04, 0041 ") + kRailcarLine);
        const core::OutputMessage m = Entry(0);
        EXPECT_EQ(m.messageType, core::kMessageNetworkTag);
        EXPECT_EQ(core::TextOf(m.sourceFileName), "TCPIPTag 0041.txt");
        EXPECT_EQ(m.trackIndex, 41);
        EXPECT_EQ(m.messageNumber, -1);
    }
    world->Restart();
    EXPECT_EQ(world->Settings().GetNetworkTagSetup().messageCounter, 42);
    EXPECT_TRUE(world->shell.Boxes().empty()) << "a channel that sends automatically asks nothing";
}

TEST_F(TagForwardingTest, TheQuestionDecidesUnlessForcedAndADisabledChannelDoesNothing) {
    Bluetooth([](core::BluetoothTagSetup& s) { s.automaticTransmission = 0; });
    Network([](core::NetworkTagSetup& s) { s.automaticTransmission = 0; });
    TagForwarding forwarding = Forwarding();

    world->shell.QueueAnswer(BoxResult::No);
    forwarding.ForwardTagBluetooth(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
    world->shell.QueueAnswer(BoxResult::Yes);
    forwarding.ForwardTagNetwork(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
    const auto boxes = world->shell.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Do you want to send the AEI tag data to a Bluetooth paired device?");
    EXPECT_EQ(boxes[0].caption, "Bluetooth AEI Tag Transmit");
    EXPECT_EQ(boxes[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(boxes[1].text, "Do you want to send the AEI tag data to a device on the network?");
    EXPECT_EQ(boxes[1].caption, "Network AEI Tag Transmit");
    EXPECT_FALSE(world->Exists("BTTag 0000.txt")) << "No stops the forwarding";
    EXPECT_TRUE(world->Exists("TCPIPTag 0000.txt"));
    EXPECT_EQ(Queue().GetOutMessageCount(), 1);

    // The main window's commands force the send: no question.
    forwarding.ForwardTagBluetooth(world->Railcar(), comm::ForwardPrompt::Forced);
    EXPECT_EQ(world->shell.Boxes().size(), 2u);
    EXPECT_TRUE(world->Exists("BTTag 0000.txt"));

    Bluetooth([](core::BluetoothTagSetup& s) { s.enabled = 0; });
    Network([](core::NetworkTagSetup& s) { s.enabled = 0; });
    forwarding.ForwardTagBluetooth(world->Railcar(), comm::ForwardPrompt::Forced);
    forwarding.ForwardTagNetwork(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
    EXPECT_EQ(world->shell.Boxes().size(), 2u);
    EXPECT_EQ(Queue().GetOutMessageCount(), 2);
    EXPECT_FALSE(world->Exists("BTTag 0001.txt"));
}

TEST_F(TagForwardingTest, TheCounterWrapsAfter9999AndADamagedCounterStartsAtZero) {
    TagForwarding forwarding = Forwarding();
    Bluetooth([](core::BluetoothTagSetup& s) { s.messageCounter = 9999; });
    forwarding.ForwardTagBluetooth(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
    EXPECT_EQ(world->Settings().GetBluetoothTagSetup().messageCounter, 0) << "stored after 9999";
    forwarding.ForwardTagBluetooth(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
    EXPECT_TRUE(world->Exists("BTTag 9999.txt"));
    EXPECT_EQ(world->Read("BTTag 0000.txt").substr(16, 6), ",0000,");
    EXPECT_EQ(world->Settings().GetBluetoothTagSetup().messageCounter, 1);

    for (const std::int32_t damaged : {-3, 10000, 123456}) {
        Network([&](core::NetworkTagSetup& s) { s.messageCounter = damaged; });
        std::filesystem::remove(world->dir.File("TCPIPTag 0000.txt"));
        forwarding.ForwardTagNetwork(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
        EXPECT_TRUE(world->Exists("TCPIPTag 0000.txt")) << damaged;
        EXPECT_EQ(world->Settings().GetNetworkTagSetup().messageCounter, 1) << damaged;
    }
}

TEST_F(TagForwardingTest, AnOlderFileOfTheSameNameIsReplacedWhole) {
    world->Write("BTTag 0000.txt", std::string(300, 'x'));
    Forwarding().ForwardTagBluetooth(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
    EXPECT_EQ(world->Read("BTTag 0000.txt"), std::string("03/07/2025 08:04,0000,") + kRailcarLine);
}

TEST_F(TagForwardingTest, AFileThatCannotBeWrittenIsLoggedAndNothingAdvancesOrIsQueued) {
    // A folder in the way of the message file: the file cannot be written, even by a privileged user.
    std::filesystem::create_directory(world->dir.File("BTTag 0003.txt"));
    std::filesystem::create_directory(world->dir.File("TCPIPTag 0003.txt"));
    Bluetooth([](core::BluetoothTagSetup& s) { s.messageCounter = 3; });
    Network([](core::NetworkTagSetup& s) { s.messageCounter = 3; });
    TagForwarding forwarding = Forwarding();
    forwarding.ForwardTagBluetooth(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
    forwarding.ForwardTagNetwork(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
    EXPECT_TRUE(world->LogHas("Could not open Bluetooth text file \"BTTag 0003.txt\""));
    EXPECT_TRUE(world->LogHas("Could not open TCP/IP Tag text file \"TCPIPTag 0003.txt\""));
    EXPECT_EQ(world->Settings().GetBluetoothTagSetup().messageCounter, 3);
    EXPECT_EQ(world->Settings().GetNetworkTagSetup().messageCounter, 3);
    EXPECT_EQ(Queue().GetOutMessageCount(), 0);
}

TEST_F(TagForwardingTest, AFullQueueIsLoggedRatherThanLosingTheReadSilently) {
    core::OutputMessage filler = core::EmptyOutputMessage();
    filler.messageType = core::kMessageEmail;
    for (int i = 0; i < core::kOutputQueueSize; ++i) ASSERT_GE(Queue().AddOutMessage(filler), 0);
    Forwarding().ForwardTagNetwork(world->Railcar(), comm::ForwardPrompt::AskUnlessAutomatic);
    EXPECT_TRUE(world->LogHas("Output queue full - tag message \"TCPIPTag 0000.txt\" not queued"));
}

}  // namespace
}  // namespace comm
