#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reader/program.h"
#include "core/settings/editions.h"
#include "core/store/store.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/manual_clock.h"
#include "platform/queued_answer_shell.h"
#include "platform/unit_id.h"
#include "tests/app/json_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/tags/tag_test_support.h"

namespace {

// Saves the settings of a data folder as the setup dialogs would leave them: Bluetooth tag forwarding
// enabled (sending automatically or after the question), network forwarding enabled and asking.
void PrepareForwarding(const std::filesystem::path& dataDir, bool bluetoothAutomatic) {
    platform::DataFolder folder(dataDir);
    ASSERT_TRUE(folder.Create());
    platform::ManualClock clock;
    platform::QueuedAnswerShell shell;
    core::Diagnostics diagnostics(folder, clock, shell);
    platform::FixedUnitId unitId(platform::UnitId{1, 2, 3, 4, 5, 6, 7, 8});
    core::Store store(core::OptionsForEdition(1), diagnostics, folder, shell, clock, core::MakerAccounts{}, unitId);
    store.LoadAtStart();
    core::BluetoothTagSetup bluetooth = store.GetSettings().GetBluetoothTagSetup();
    bluetooth.enabled = 1;
    bluetooth.automaticTransmission = bluetoothAutomatic ? 1 : 0;
    bluetooth.messageCounter = 12;
    store.GetSettings().UpdateBluetoothTagSetup(bluetooth);
    core::NetworkTagSetup network = store.GetSettings().GetNetworkTagSetup();
    network.enabled = 1;
    network.automaticTransmission = 0;
    store.GetSettings().UpdateNetworkTagSetup(network);
    store.SaveAllFilesNow();
}

struct ForwardingRun {
    testsupport::TempFolder temp;
    std::vector<std::string> boxes;
    app::ProgramConfig config;
    std::unique_ptr<app::Program> program;

    explicit ForwardingRun(bool bluetoothAutomatic) {
        config.dataDir = temp.Path() / "data";
        config.options = core::OptionsForEdition(1);
        config.startTime = platform::LocalTime{2025, 3, 21, 9, 5, 3};
        PrepareForwarding(config.dataDir, bluetoothAutomatic);
        app::ProgramObserver observer;
        observer.box = [this](const platform::QueuedAnswerShell::Box& box) { boxes.push_back(box.caption); };
        program = std::make_unique<app::Program>(config, observer);
        EXPECT_TRUE(program->Start());
    }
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
            EXPECT_EQ(entry["track"].type, jsontest::Value::Type::Null) << "a tag message belongs to no track";
            for (const jsontest::Value& file : entry["files"].items) files.push_back(file.text);
        }
        return files;
    }
};

std::vector<std::uint8_t> RailcarBytes() {
    const auto bytes = tagtest::ReferenceRailcar().Bytes();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20);
}

TEST(ReaderTagForwardingTest, AReadVehicleIsForwardedOnEachEnabledChannelAsTheSetupSays) {
    ForwardingRun run(/*bluetoothAutomatic=*/true);
    // The network channel asks; nothing queued: its question takes its first button, Yes.
    ASSERT_TRUE(run.program->Read({RailcarBytes()}).handled);
    EXPECT_EQ(run.boxes, std::vector<std::string>{"Network AEI Tag Transmit"});
    EXPECT_EQ(run.Read("BTTag 0012.txt"),
              "03/21/2025 09:05,0012,\"51\",\"1\",\"19\",\"UP  \",\"12345\",\"Right\",\"600\",\"4\",\"1\",\"2\"\r\n");
    EXPECT_EQ(run.QueuedFiles(10), std::vector<std::string>{"BTTag 0012.txt"});
    EXPECT_EQ(run.QueuedFiles(24), std::vector<std::string>{"TCPIPTag 0000.txt"});
}

TEST(ReaderTagForwardingTest, TheSendTagCommandsForwardTheShownVehicleWithoutAsking) {
    ForwardingRun run(/*bluetoothAutomatic=*/false);
    run.program->Shell().Script().QueueAnswer(platform::BoxResult::No);
    run.program->Shell().Script().QueueAnswer(platform::BoxResult::No);
    ASSERT_TRUE(run.program->Read({RailcarBytes()}).handled);
    EXPECT_EQ(run.boxes, (std::vector<std::string>{"Bluetooth AEI Tag Transmit", "Network AEI Tag Transmit"}));
    EXPECT_TRUE(run.QueuedFiles(10).empty());

    EXPECT_TRUE(run.program->RunMenuCommand(1028));
    EXPECT_TRUE(run.program->RunMenuCommand(1029));
    EXPECT_EQ(run.boxes.size(), 2u) << "the commands ask nothing";
    EXPECT_EQ(run.QueuedFiles(10), std::vector<std::string>{"BTTag 0012.txt"});
    EXPECT_EQ(run.QueuedFiles(24), std::vector<std::string>{"TCPIPTag 0000.txt"});
    EXPECT_NE(run.Read("TCPIPTag 0000.txt").find(", 0000 \"51\",\"1\",\"19\",\"UP  \",\"12345\""), std::string::npos);
}

TEST(ReaderTagForwardingTest, TheSendTagCommandsDoNothingWhileNoVehicleIsShown) {
    ForwardingRun run(/*bluetoothAutomatic=*/true);
    EXPECT_TRUE(run.program->RunMenuCommand(1028));
    EXPECT_TRUE(run.program->RunMenuCommand(1029));
    EXPECT_TRUE(run.QueuedFiles(10).empty());
    EXPECT_TRUE(run.QueuedFiles(24).empty());
}

}  // namespace
