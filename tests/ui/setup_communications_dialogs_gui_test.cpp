#include <QCheckBox>
#include <string>

#include "core/records/record_layout.h"
#include "program/menu_commands.h"
#include "tests/ui/setup_gui_fixture.h"

namespace setupgui {
namespace {

namespace menu = program::menu;
using core::TextOf;

TEST(CommunicationsDialogsGuiTest, EmailAndFtpSetupsShowTheirLimitsAndHideTheirPasswords) {
    QtSetupFixture f;
    // The record is read, changed and written back whole so that its other fields keep their
    // values. Settings count the servers from 0, so index 2 is the one the dialogs call "FTP
    // Server Setup 3".
    core::FtpSetupRecord ftp = f.Settings().GetFTPSetupData(2);
    core::SetText(ftp.password, "old-ftp");
    f.Settings().UpdateFTPSetupData(2, ftp);
    // Declared outside the steps because two of them share it: the first stores the window's
    // address, a later one compares against it.
    ui::FormDialog* communications = nullptr;
    Steps steps;
    steps << [&] {
        ExpectTitle("Communications Setup");
        communications = OpenDialog();
        for (const char* button :
             {"Corvane TCP/IP Setup", "Email Setup", "Email Addresses", "Email Default Subject", "FTP Server Setup",
              "Automatic Clock Update", "Bluetooth Tag Transmit", "Network Tag Transmit", "Finish"}) {
            EXPECT_NE(communications->findChild<QPushButton*>(QString("button:") + button), nullptr) << button;
        }
        EXPECT_TRUE(communications->findChild<QPushButton*>("button:Finish")->isDefault());
        Press("Email Setup");
    } << [&] {
        ExpectTitle("Email Setup");
        // The number given to Field is the length limit expected of the entry, and a further true
        // expects its text to be hidden. A bare Field call therefore still checks something.
        Type(Field("SMTP Server", 40), "mail.halvex.example");
        Field("Domain Name", 20);
        Field("Reply Address", 40);
        Field("User Name", 20);
        // Five characters fit the limit of 5, so the text reaches the digits check and is refused
        // there for its x.
        Type(Field("Port", 5), "587x9");
        // These 34 characters are cut at 20 while being typed, which leaves "a-mail-password-long"
        // to be stored.
        Type(Field("Password", 20, true), "a-mail-password-longer-than-twenty");
        Press("OK");
    } << [&] {
        ExpectBox("Email Server Setup", "Port must contain all digits.");
    } << [&] {
        ExpectTitle("Email Setup");
        // Only the port is typed again. The server name and password checked at the end are those
        // entered before the refusal, so the dialog has to keep them.
        Type(Field("Port", 5), "587");
        Press("OK");
    } << [&] {
        // The same address shows that the outer window stayed and was not built anew after the
        // sub-dialog.
        EXPECT_EQ(OpenDialog(), communications);
        Press("FTP Server Setup");
    } << [&] {
        ExpectTitle("FTP Server Setup");
        Press("FTP Server Setup 3");
    } << [&] {
        ExpectTitle("FTP Server Setup 3");
        EXPECT_NE(OpenDialog()->findChild<QCheckBox*>("Enabled"), nullptr);
        Field("Server Name", 40);
        Type(Field("IP Address", 15), "127.0.0.1");
        Type(Field("Listening Port", 4), "2121");
        Field("File Path", 40);
        Field("User Name", 20);
        // The field is left alone after this, so OK writes back the text it was opened with; the
        // last check of the test relies on that.
        EXPECT_EQ(Field("Password", 20, true)->text(), "old-ftp") << "shown hidden on an unlocked setup";
        Press("OK");
    } << [&] {
        // The first Finish closes the list of FTP servers, the one in the next step closes
        // Communications Setup.
        Press("Finish");
    } << [&] { Press("Finish"); };
    steps.Start();
    f.Command(menu::kCommunicationsSetup);
    EXPECT_TRUE(steps.AllRun());
    const core::EmailSetupRecord email = f.Settings().GetEmailSetupData();
    EXPECT_EQ(TextOf(email.smtpServer), "mail.halvex.example");
    EXPECT_EQ(email.port, 587);
    EXPECT_EQ(TextOf(email.password), "a-mail-password-long");
    EXPECT_EQ(TextOf(f.Settings().GetFTPSetupData(2).ipAddress), "127.0.0.1");
    EXPECT_EQ(TextOf(f.Settings().GetFTPSetupData(2).password), "old-ftp");
}

TEST(CommunicationsDialogsGuiTest, TagTransmitSetupsOfferTheirPortSettingsAndALockedSetupHidesPasswords) {
    QtSetupFixture f;
    core::EmailSetupRecord email = f.Settings().GetEmailSetupData();
    core::SetText(email.password, "kept-secret");
    f.Settings().UpdateEmailSetupData(email);
    core::SetupRecord setup = f.Settings().GetSetupRecord();
    core::SetText(setup.SetupPassword, "gate7");
    f.Settings().UpdateSetupRecord(setup);
    Then([] { ExpectBox("Lock Setup Parameters", "The Setup Parameters are now password protected."); });
    f.Settings().Lock().LockSetup();

    Steps steps;
    steps << [&] { Press("Bluetooth Tag Transmit"); } << [&] {
        ExpectTitle("Bluetooth Tag Transmission Setup");
        ui::FormDialog* dialog = OpenDialog();
        Field("Port", 2);
        auto* baud = dialog->findChild<QComboBox*>("Baud Rate");
        ASSERT_NE(baud, nullptr);
        EXPECT_EQ(baud->count(), 13);
        EXPECT_EQ(baud->currentText(), "9600");
        EXPECT_EQ(dialog->findChild<QComboBox*>("Byte Size")->count(), 2);
        EXPECT_EQ(dialog->findChild<QComboBox*>("Parity")->currentText(), "No Parity");
        EXPECT_EQ(dialog->findChild<QComboBox*>("Stop Bits")->count(), 2);
        Press("Cancel");
    } << [&] {
        Press("Network Tag Transmit");
    } << [&] {
        ExpectTitle("Network TCP/IP Tag Transmission Setup");
        Field("IP Address", 15);
        EXPECT_EQ(Field("Port", 6)->text(), "4201");
        Press("Cancel");
    } << [&] {
        Press("Email Setup");
    } << [&] {
        ExpectTitle("Email Setup");
        EXPECT_EQ(Field("Password", 20, true)->text(), "") << "nothing shown while the setup is locked";
        Type(Field("User Name", 20), "yard");
        Press("OK");
    } << [&] {
        ExpectTitle("Unlock Setup");
        Type(Field("Password", 10, true), "gate7");
        Press("OK");
    } << [&] { Press("Finish"); };
    steps.Start();
    f.Command(menu::kCommunicationsSetup);
    EXPECT_TRUE(steps.AllRun());
    EXPECT_FALSE(f.Settings().Lock().SetupLocked());
    EXPECT_EQ(TextOf(f.Settings().GetEmailSetupData().userName), "yard");
    EXPECT_EQ(TextOf(f.Settings().GetEmailSetupData().password), "kept-secret") << "the empty field kept it";
}

}  // namespace
}  // namespace setupgui
