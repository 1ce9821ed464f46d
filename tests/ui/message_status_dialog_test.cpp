#include <gtest/gtest.h>

#include "core/store/store.h"
#include "program/menu_commands.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/dialogs/message_status_dialog.h"

namespace uitest {
namespace {

namespace m = ui::message_status;
namespace menu = program::menu;

// Builds a used history record. A sent time of 0 means not sent yet, and deleted set to 1 marks a
// message that was given up. Destination and file name are the same in every record, so rows
// differ only by what the caller passes.
core::MessageStatusRecord Status(int type, int track, std::uint32_t created, std::uint32_t sent, int deleted = 0,
                                 int emailKind = 0) {
    core::MessageStatusRecord record{};
    record.inUse = 1;
    record.messageType = type;
    record.trackIndex = track;
    record.emailKind = emailKind;
    record.creationTime = created;
    record.sentTime = sent;
    record.deleted = static_cast<std::uint8_t>(deleted);
    core::SetText(record.destination, "192.168.1.9");
    core::SetText(record.sourceFileName, "K9 0001.txt");
    return record;
}

// Gives a time on one fixed day, so that At(9, 7) must appear in a row as "03/21/25 09:07".
std::uint32_t At(int hour, int minute) {
    return static_cast<std::uint32_t>(platform::SecondsSince1970(platform::LocalTime{2025, 3, 21, hour, minute, 0}));
}

// Reads the whole setup record, changes one field and writes it back, so the other settings keep
// their values.
void SetShowSent(DialogFixture& t, int value) {
    core::SetupRecord setup = t.Settings().GetSetupRecord();
    setup.ShowSentMessages = static_cast<std::uint8_t>(value);
    t.Settings().UpdateSetupRecord(setup);
}

TEST(MessageStatusDialogTest, RowsNameTheTrackOrTheKindOfMessage) {
    DialogFixture t;
    const int track = t.AddTrack("K9");
    struct Case {
        int type;
        int track;
        int emailKind;
        const char* trackText;
        const char* typeText;
    };
    const Case cases[] = {
        {core::kMessageHostFile, track, 0, "K9", "TCP"},
        {core::kMessageHostFile, -1, 0, "None", "TCP"},
        {core::kMessageNetworkTag, track, 0, "AEI Tag", "TCP"},
        {core::kMessageBluetoothTag, -1, 0, "AEI Tag", "BT"},
        {core::kMessageHostTest, -1, 0, "Test", "TCP"},
        {core::kMessageFtpNoTrack, -1, 0, "Test", "FTP"},
        {core::kMessageEmail, -1, core::kEmailTestMessage, "Test", "Email"},
        {core::kMessageEmail, -1, core::kEmailOemFile, "OEM", "Email"},
        {core::kMessageEmail, -1, core::kEmailCommLog, "Comm", "Email"},
        {core::kMessageEmail, -1, core::kEmailMaintLog, "Maint", "Email"},
        {core::kMessageEmail, -1, core::kEmailTrackReport, "All", "Email"},
        {core::kMessageEmail, track, core::kEmailTrackReport, "K9", "Email"},
        {core::kMessageOemFtp, -1, 0, "OEM", "FTP"},
        {core::kMessageFtp, -1, 0, "All", "FTP"},
        {core::kMessageFtpSite, -1, 0, "All", "FTP"},
        {core::kMessageFtp, track, 0, "K9", "FTP"},
        {core::kMessageFtpMaker, track, 0, "K9", "FTP"},
        {2, -1, 0, "None", ""},
    };
    core::Store& store = t.Device().Store();
    const ui::MessageStatusDialog dialog(
        {t.Device().Diagnostics(), store.GetSettings(), store.GetTracks(), store.GetOutputQueue(), t.Device().Shell()});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.track) + "/" + std::to_string(c.emailKind));
        const ui::MessageStatusRow row = dialog.Row(Status(c.type, c.track, At(9, 1), 0, 0, c.emailKind));
        EXPECT_EQ(row.track, c.trackText);
        EXPECT_EQ(row.type, c.typeText);
    }
    const ui::MessageStatusRow sent = dialog.Row(Status(core::kMessageHostFile, track, At(9, 1), At(9, 7)));
    EXPECT_EQ(sent.sent, "Yes");
    EXPECT_EQ(sent.time, "03/21/25 09:07") << "the time sent";
    EXPECT_EQ(sent.destination, "192.168.1.9");
    EXPECT_EQ(sent.fileName, "K9 0001.txt");
    const ui::MessageStatusRow pending = dialog.Row(Status(core::kMessageHostFile, track, At(9, 1), 0));
    EXPECT_EQ(pending.sent, "No");
    EXPECT_EQ(pending.time, "03/21/25 09:01") << "the time queued";
    EXPECT_EQ(dialog.Row(Status(core::kMessageHostFile, track, At(9, 1), At(9, 2), 1)).sent, "Del");

    // A message still queued after a failed attempt shows why it waits.
    core::OutputQueue& queue = t.Device().Store().GetOutputQueue();
    core::OutputMessage message = core::EmptyOutputMessage();
    message.messageType = core::kMessageEmail;
    const std::optional<int> index = queue.AddOutMessage(message);
    ASSERT_TRUE(index);
    const auto queued = queue.FindNextQueuedMessage(core::kMessageEmail, nullptr);
    ASSERT_TRUE(queued);
    core::MessageStatusRecord waiting = queue.GetMessageStatus(0);
    EXPECT_EQ(dialog.Row(waiting).sent, "No") << "not tried yet";
    ASSERT_TRUE(queue.NoteFailedAttempt(queued->ticket, "Waiting: mail server refused the handheld: 535 no"));
    EXPECT_EQ(dialog.Row(waiting).sent, "No (mail server refused the handheld: 535 no)");
}

TEST(MessageStatusDialogTest, ShowsSentFailedAndPendingAsChosenAndStoresTheChoice) {
    DialogFixture t;
    const int track = t.AddTrack("K9");
    core::OutputQueue& queue = t.Store().GetOutputQueue();
    queue.AddMessageStatus(Status(core::kMessageHostFile, track, At(8, 0), At(8, 1)));    // sent
    queue.AddMessageStatus(Status(core::kMessageEmail, track, At(8, 10), At(8, 30), 1));  // given up
    queue.AddMessageStatus(Status(core::kMessageFtp, track, At(8, 20), 0));               // pending
    core::OutputMessage waiting{};
    waiting.messageType = core::kMessageFtp;
    waiting.trackIndex = track;
    ASSERT_GE(queue.AddOutMessage(waiting), 0);  // adds its own status record, the newest
    // The value 2 selects neither filter, so the first showing lists both kinds.
    SetShowSent(t, 2);
    // Each queued answer serves one showing: the first picks the sent messages, the second the
    // unsent ones, and "Return" ends the third. That is why three showings are expected below.
    t.Choose(m::kShow, m::kShowSent, m::kShow);
    t.Choose(m::kShow, m::kShowNotSent, m::kShow);
    t.Press(m::kReturn);
    ASSERT_TRUE(t.commands->Run(menu::kMessageStatus));

    const auto shown = t.Shown(ui::kMessageStatusDialogName);
    ASSERT_EQ(shown.size(), 3u);
    // This counts the queue, not the history. Two status records are pending, but only the message
    // passed to AddOutMessage is waiting to go out.
    EXPECT_EQ(DialogFixture::Value(shown[0], m::kToSend), "Messages to send: 1");
    EXPECT_EQ(DialogFixture::Value(shown[0], m::kShow), "") << "neither: both kinds";
    const platform::DialogControl* table = DialogFixture::Control(shown[0], m::kMessages);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns,
              (std::vector<std::string>{"Track", "Type", "Sent", "Date/Time", "Sending To", "File Name"}));
    EXPECT_EQ(table->columnWidths, (std::vector<int>{60, 45, 38, 100, 150, 150}));
    ASSERT_EQ(table->choices.size(), 4u);
    // Cells are joined by tabs in column order. Row 0 belongs to the queued message, so the
    // records added by hand start at row 1. The pending one shows its creation time, 08:20, while
    // the one given up shows its sent time, 08:30, and not 08:10.
    EXPECT_EQ(table->choices[1], "K9\tFTP\tNo\t03/21/25 08:20\t192.168.1.9\tK9 0001.txt") << "newest first";
    EXPECT_EQ(table->choices[2], "K9\tEmail\tDel\t03/21/25 08:30\t192.168.1.9\tK9 0001.txt");
    EXPECT_EQ(table->choices[3], "K9\tTCP\tYes\t03/21/25 08:01\t192.168.1.9\tK9 0001.txt");

    EXPECT_EQ(DialogFixture::Value(shown[1], m::kShow), m::kShowSent);
    EXPECT_EQ(DialogFixture::Choices(shown[1], m::kMessages).size(), 2u)
        << "sent, and the message given up, which has a time sent";
    EXPECT_EQ(DialogFixture::Value(shown[2], m::kShow), m::kShowNotSent);
    EXPECT_EQ(DialogFixture::Choices(shown[2], m::kMessages).size(), 2u) << "the two pending";
    EXPECT_EQ(t.Settings().GetSetupRecord().ShowSentMessages, 0) << "the last choice is stored";
}

TEST(MessageStatusDialogTest, TheListEndsAtTheFirstRecordNotInUse) {
    DialogFixture t;
    core::OutputQueue& queue = t.Store().GetOutputQueue();
    queue.AddMessageStatus(Status(core::kMessageHostFile, -1, At(8, 0), At(8, 1)));
    queue.AddMessageStatus(core::MessageStatusRecord{});  // a free record between
    queue.AddMessageStatus(Status(core::kMessageHostFile, -1, At(8, 5), At(8, 6)));
    // Both real records have a sent time, so this filter lets both through. Only the free record
    // between them can bring the count down to 1; skipping over it would give 2.
    SetShowSent(t, 1);
    ASSERT_TRUE(t.commands->Run(menu::kMessageStatus));
    EXPECT_EQ(DialogFixture::Choices(t.Shown(ui::kMessageStatusDialogName)[0], m::kMessages).size(), 1u);
}

TEST(MessageStatusDialogTest, DeletePendingMessagesDropsTheQueue) {
    DialogFixture t;
    core::OutputQueue& queue = t.Store().GetOutputQueue();
    core::OutputMessage waiting{};
    waiting.messageType = core::kMessageHostFile;
    waiting.trackIndex = -1;
    ASSERT_GE(queue.AddOutMessage(waiting), 0);
    ASSERT_GE(queue.AddOutMessage(waiting), 0);
    ASSERT_TRUE(t.commands->Run(menu::kDeletePendingMessages));
    // Both messages leave the queue, but their history stays: the status record read below is
    // still there, with its deleted flag set.
    EXPECT_EQ(queue.GetOutMessageCount(), 0);
    ASSERT_EQ(t.BoxTexts(), std::vector<std::string>{"Pending output messages have been deleted."});
    EXPECT_EQ(t.shell.Boxes()[0].caption, "Delete Pending Messages");
    EXPECT_EQ(queue.GetMessageStatus(0).deleted, 1) << "marked as dropped in the history";
}

}  // namespace
}  // namespace uitest
