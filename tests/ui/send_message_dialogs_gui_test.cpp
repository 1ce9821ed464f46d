// The send and message status dialogs in the real main window, worked with the mouse.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTreeWidget>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "program/menu_commands.h"
#include "tests/inventory/inventory_fixture.h"
#include "tests/ui/dialog_gui_steps.h"
#include "tests/ui/dialog_store_setup.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/dialogs/message_status_dialog.h"
#include "ui/dialogs/send_track_dialog.h"

namespace uitest {
namespace {

namespace menu = program::menu;
namespace s = ui::send_dialog;
namespace ms = ui::message_status;

// Both accessors return references into the running device's store, so a read after a click sees
// what the dialog has just written.
struct SendWindow : WindowFixture {
    SendWindow() : WindowFixture(core::DefaultOptionsRecord(), 1) {}
    core::TrackTables& Tracks() { return device->Store().GetTracks(); }
    core::Settings& Settings() { return device->Store().GetSettings(); }
};

TEST(SendMessageDialogsGuiTest, SendWithoutAWayIsRefusedOverTheDialogWhichStaysOpen) {
    SendWindow f;
    const int track = StoreTrack(*f.device, "K9");
    StoreCar(*f.device, f.clock, "K9", "UP", "1");
    ui::FormDialog* send = nullptr;
    GuiSteps steps;
    steps
        .Then([&] {
            send = OpenDialog(ui::kSendTrackDialogName);
            ASSERT_NE(send, nullptr);
            EXPECT_EQ(ControlOf<QComboBox>(send, s::kTrack)->currentText(), "K9");
            EXPECT_EQ(ControlOf<QComboBox>(send, s::kOrientation)->count(), 4);
            for (const char* box : {s::kSendT94, s::kSendEdiText, s::kSendExcelText, s::kSendEmail, s::kSendFtp,
                                    s::kSendMakerFtp, s::kSendHost, s::kDeleteAfterSending}) {
                QCheckBox* check = ControlOf<QCheckBox>(send, box);
                ASSERT_NE(check, nullptr);
                EXPECT_EQ(ReadText(check), box);
                EXPECT_EQ(check->isChecked(), std::string(box) == s::kSendT94) << box;
            }
            Click(send, s::kSendButton);
        })
        .Then([&] {
            Answer(OpenBox(send, "Request Transmission", "You must check a method for sending the track consist.",
                           QMessageBox::Critical),
                   QMessageBox::Ok);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kSendTrackDialogName), send) << "the same window waits again";
            EXPECT_TRUE(send->Running());
            EXPECT_EQ(f.Tracks().GetTrackData(track).sendEmail, 0) << "nothing stored on the refusal";
            QTest::mouseClick(ControlOf<QCheckBox>(send, s::kSendEmail), Qt::LeftButton);
            Click(send, s::kSendButton);
        })
        .Then([&] {
            // The transmission itself finds no e-mail set up; its box stands over the dialog as well.
            Answer(OpenBox(send, "Request Transmission", inventorytest::kNoEmailSetup, QMessageBox::Critical),
                   QMessageBox::Ok);
        });
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kSendTrackInventory));
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(f.Tracks().GetTrackData(track).sendEmail, 1) << "the choice is stored with the send";
}

// Builds a status record from zeroed memory, so fields not set here are 0. A sent time of 0 marks
// a message as not sent.
core::MessageStatusRecord Status(int type, std::uint32_t created, std::uint32_t sent, const char* file) {
    core::MessageStatusRecord record{};
    record.inUse = 1;
    record.messageType = type;
    // The table words this index by message type: the host file row below shows None as its track,
    // the FTP row shows All.
    record.trackIndex = -1;
    record.creationTime = created;
    record.sentTime = sent;
    core::SetText(record.destination, "192.168.1.9");
    core::SetText(record.sourceFileName, file);
    return record;
}

// The day is fixed and the seconds are 0, so the expected table text can be written out in full:
// At(8, 1) appears as 08:01.
std::uint32_t At(int hour, int minute) {
    return static_cast<std::uint32_t>(platform::SecondsSince1970(platform::LocalTime{2025, 3, 21, hour, minute, 0}));
}

// Turns the table into one string per row, so a whole table can be compared at once and a mismatch
// prints readably. Only top-level items are read. A null table gives an empty list, which then
// fails the comparison instead of crashing.
std::vector<std::string> Rows(const QTreeWidget* table) {
    std::vector<std::string> rows;
    if (table == nullptr) return rows;
    for (int r = 0; r < table->topLevelItemCount(); ++r) {
        std::string row;
        for (int c = 0; c < table->columnCount(); ++c) {
            // The separator goes before each cell except the first, so a row neither starts nor
            // ends with a bar.
            row += (c ? "|" : "") + table->topLevelItem(r)->text(c).toStdString();
        }
        rows.push_back(row);
    }
    return rows;
}

QRadioButton* Radio(QWidget* dialog, const char* text) {
    auto* group = ControlOf<QWidget>(dialog, ms::kShow);
    if (group == nullptr) return nullptr;
    for (QRadioButton* radio : group->findChildren<QRadioButton*>()) {
        if (ReadText(radio) == text) return radio;
    }
    ADD_FAILURE() << "no radio button " << text;
    return nullptr;
}

TEST(SendMessageDialogsGuiTest, MessageStatusIsAReportThatTheShowButtonsRebuildInPlace) {
    SendWindow f;
    core::OutputQueue& queue = f.device->Store().GetOutputQueue();
    // One message is sent and one is not, so each radio button has exactly one row to show. The
    // sent row carries its sent time, 08:01 and not 08:00; the other has only its creation time,
    // 08:20.
    queue.AddMessageStatus(Status(core::kMessageHostFile, At(8, 0), At(8, 1), "K9 0001.txt"));
    queue.AddMessageStatus(Status(core::kMessageFtp, At(8, 20), 0, "K9 0002.txt"));
    core::SetupRecord setup = f.Settings().GetSetupRecord();
    // Stored before the dialog opens, because it decides which radio button is checked at the
    // start.
    setup.ShowSentMessages = 1;
    f.Settings().UpdateSetupRecord(setup);

    ui::FormDialog* status = nullptr;
    GuiSteps steps;
    steps
        .Then([&] {
            status = OpenDialog(ui::kMessageStatusDialogName);
            ASSERT_NE(status, nullptr);
            EXPECT_TRUE(Radio(status, ms::kShowSent)->isChecked());
            EXPECT_FALSE(Radio(status, ms::kShowNotSent)->isChecked());
            // The unsent FTP entry does not count here: the setup added status records, and no
            // message waits to go out.
            EXPECT_EQ(LabelText(status, ms::kToSend), "Messages to send: 0");
            auto* table = ControlOf<QTreeWidget>(status, ms::kMessages);
            ASSERT_NE(table, nullptr);
            const std::vector<std::pair<const char*, int>> columns = {
                {"Track", 60}, {"Type", 45}, {"Sent", 38}, {"Date/Time", 100}, {"Sending To", 150}, {"File Name", 150}};
            // The loop below indexes the list of six by column, so the count has to be settled
            // first.
            ASSERT_EQ(table->columnCount(), 6);
            for (int c = 0; c < 6; ++c) {
                EXPECT_EQ(table->headerItem()->text(c).toStdString(), columns[c].first);
                EXPECT_EQ(table->columnWidth(c), columns[c].second) << columns[c].first;
            }
            EXPECT_EQ(Rows(table), std::vector<std::string>{"None|TCP|Yes|03/21/25 08:01|192.168.1.9|K9 0001.txt"});
            QTest::mouseClick(Radio(status, ms::kShowNotSent), Qt::LeftButton);
        })
        .Then([&] {
            ASSERT_EQ(OpenDialog(ui::kMessageStatusDialogName), status) << "rebuilt in the same window";
            EXPECT_TRUE(Radio(status, ms::kShowNotSent)->isChecked());
            // The table is looked up again rather than kept from the first step, because the click
            // rebuilt the dialog's contents.
            EXPECT_EQ(Rows(ControlOf<QTreeWidget>(status, ms::kMessages)),
                      std::vector<std::string>{"All|FTP|No|03/21/25 08:20|192.168.1.9|K9 0002.txt"});
            EXPECT_EQ(f.Settings().GetSetupRecord().ShowSentMessages, 0) << "the choice is stored at once";
            // Closes the dialog, which lets the waiting command below return.
            Click(status, ms::kReturn);
        });
    steps.Start();
    ASSERT_TRUE(f.window->Command(menu::kMessageStatus));
    EXPECT_TRUE(steps.Done());
}

}  // namespace
}  // namespace uitest
