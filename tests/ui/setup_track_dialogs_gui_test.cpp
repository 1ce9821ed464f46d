#include <QListWidget>
#include <string>

#include "core/records/record_layout.h"
#include "core/store/store.h"
#include "program/menu_commands.h"
#include "tests/ui/setup_gui_fixture.h"

namespace setupgui {
namespace {

namespace menu = program::menu;
using core::TextOf;

TEST(TrackDialogsGuiTest, AddATrackAndSetItsSpotsAndT94DataInTheRealWindows) {
    QtSetupFixture f;
    // Declared outside the steps because the first one sets it and later ones use it to recognise
    // the same window.
    ui::FormDialog* trackSetup = nullptr;
    Steps steps;
    steps << [&] {
        ExpectTitle("Track Setup");
        trackSetup = OpenDialog();
        for (const char* button :
             {"Add", "Delete", "Rename", "Type", "Spot Names", "T94 Setup", "Send Setup", "Comments", "Finish"}) {
            EXPECT_NE(trackSetup->findChild<QPushButton*>(QString("button:") + button), nullptr) << button;
        }
        EXPECT_TRUE(trackSetup->findChild<QPushButton*>("button:Finish")->isDefault());
        Press("Add");
    } << [&] {
        ExpectTitle("Add Track");
        // The field takes ten characters, so "NORTH-LEAD-9" ends up as "NORTH-LEAD".
        Type(Field("Track Name", 10), "NORTH-LEAD-9");
        Press("OK");
    } << [&] {
        EXPECT_EQ(OpenDialog(), trackSetup) << "the track list is updated in its own window";
        auto* tracks = trackSetup->findChild<QComboBox*>("Tracks");
        ASSERT_NE(tracks, nullptr);
        EXPECT_EQ(tracks->currentText(), "NORTH-LEAD") << "the new track is selected";
        Press("Spot Names");
    } << [&] {
        ExpectTitle("Spot Name Setup");
        // Three characters fit, so "1014" becomes "101", just over the limit of 100 spots.
        Type(Field("Total number of spots used ", 3), "1014");
        ui::FormDialog* dialog = OpenDialog();
        EXPECT_EQ(dialog->findChildren<QRadioButton*>().size(), 2);
        auto* spots = dialog->findChild<QComboBox*>("Spots");
        ASSERT_NE(spots, nullptr);
        EXPECT_EQ(spots->count(), 100);
        EXPECT_EQ(spots->itemText(0), "001 Name: \"001\"");
        Press("OK");
    } << [&] {
        ExpectBox("Spot Code Setup",
                  "You have exceeded the limit on allowable spots.  The system will enter the maximum number of "
                  "spots allowed in this field.");
    } << [&] {
        // The dialog is still open with the total already replaced; typing 24 shows that a smaller
        // total is accepted afterwards.
        EXPECT_EQ(Field("Total number of spots used ", 3)->text(), "100");
        Type(Field("Total number of spots used ", 3), "24");
        Press("OK");
    } << [&] {
        // No track is chosen again here: the new track is still selected after the spot dialog
        // closes.
        Press("T94 Setup");
    } << [&] {
        ExpectTitle("T94 Track Data");
        Type(Field("AEM Site", 7), "DUNRO0123");
        // Looked up without typing, as are the yard, zone and spot fields; only the site and the
        // track code get new values.
        Field("Location", 10);
        Field("Yard", 2);
        Type(Field("Track", 4), "01");
        Field("Zone", 2);
        Field("Spot", 2);
        Press("OK");
    } << [&] { Press("Finish"); };
    steps.Start();
    f.Command(menu::kTrackSetup);
    EXPECT_TRUE(steps.AllRun());
    core::TrackTables& tracks = f.device->Store().GetTracks();
    const int track = tracks.FindTrackIndex("NORTH-LEAD");
    // The index is used to read the tables below, so the test has to stop here if the track was
    // not found.
    ASSERT_NE(track, -1);
    EXPECT_EQ(tracks.GetSpotCodeData(track).count, 24);
    EXPECT_EQ(TextOf(tracks.GetTrackData(track).aemSite), "DUNRO01");
    EXPECT_EQ(TextOf(tracks.GetTrackData(track).trackCode), "01");
}

TEST(TrackDialogsGuiTest, SendSetupShowsTheLayoutsAsRadioButtonsAndRefusesNoWayOfSending) {
    QtSetupFixture f;
    Steps steps;
    steps << [&] {
        Choose("Tracks", "Phantom");
        Press("Send Setup");
    } << [&] {
        ExpectTitle("Send Track Inventory Setup");
        ui::FormDialog* dialog = OpenDialog();
        int checked = 0;
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
            if (radio->isChecked()) {
                ++checked;
                EXPECT_EQ(radio->text().replace(u'\n', u' '), "Send as a T94 File");
            }
        }
        EXPECT_EQ(dialog->findChildren<QRadioButton*>().size(), 3);
        EXPECT_EQ(checked, 1);
        auto* email = dialog->findChild<QCheckBox*>("Send via an Email");
        ASSERT_NE(email, nullptr);
        EXPECT_TRUE(email->isChecked());
        email->click();
        Press("OK");
    } << [&] {
        ExpectBox("Send Track Setup", "You must check a method for sending the track consist.");
    } << [&] {
        auto* host = OpenDialog()->findChild<QCheckBox*>("Send to Corvane");
        ASSERT_NE(host, nullptr);
        host->click();
        Press("OK");
    } << [&] {
        QMessageBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Do you want to update all the tracks with these same Send parameters?");
        box->button(QMessageBox::No)->click();
    } << [&] { Press("Finish"); };
    steps.Start();
    f.Command(menu::kTrackSetup);
    EXPECT_TRUE(steps.AllRun());
    const core::TrackRecord phantom = f.device->Store().GetTracks().GetTrackData(core::kPhantomTrack);
    EXPECT_EQ(phantom.sendEmail, 0);
    EXPECT_EQ(phantom.sendHost, 1);
}

}  // namespace
}  // namespace setupgui
