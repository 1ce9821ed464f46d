/*
 * Queues answers and control fills, lets boxes and dialogs consume them, then checks both the
 * results returned and the records passed to the observer. Seen gathers those records through
 * callbacks that point back into it, so each test declares it before the shell and it outlives the
 * shell. An answer has to be queued before the call that is to use it: a call that finds none
 * takes the first button.
 */
#include "platform/queued_answer_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Everything the shell reported, in order.
struct Seen {
    std::vector<QueuedAnswerShell::Box> boxes;
    std::vector<QueuedAnswerShell::Dialog> dialogs;
    std::vector<std::string> events;
    int repaints = 0;

    // The callbacks capture this object's address, so it must not move or be destroyed while a
    // shell can still call them.
    QueuedAnswerShell::Observer Observer() {
        return {[this](const QueuedAnswerShell::Box& b) {
                    boxes.push_back(b);
                    events.push_back("box " + b.caption);
                },
                [this](const QueuedAnswerShell::Dialog& d) {
                    dialogs.push_back(d);
                    events.push_back("dialog " + d.request.name);
                },
                [this](int screen) { events.push_back("screen " + std::to_string(screen)); }, [this] { ++repaints; }};
    }
};

TEST(QueuedAnswerShell, AnswersBoxesAndDialogsInQueueOrder) {
    Seen seen;
    QueuedAnswerShell shell(seen.Observer());
    // The box takes No and the dialog takes OK; the fills queued between them wait for the dialog.
    shell.QueueAnswer(BoxResult::No);
    shell.QueueFill("Track 1", "201");
    shell.QueueFill("Use track spots", "1");
    shell.QueueAnswer("OK");

    EXPECT_EQ(shell.MessageBox("Do you want to transmit?", "End Track Inventory", BoxButtons::YesNo, BoxIcon::Question),
              BoxResult::No);
    const DialogResult result = shell.RunDialog(DialogRequest{
        "Start Track Inventory",
        {{"Track 1", DialogControl::Kind::Text, "", {}}, {"Use track spots", DialogControl::Kind::Check, "0", {}}},
        {"OK", "Cancel"}});
    EXPECT_EQ(result.button, "OK");
    EXPECT_EQ(result.Value("Track 1"), "201");
    EXPECT_EQ(result.Value("Use track spots"), "1");
    // A name the dialog does not have reads as empty text, so a misspelled control raises no
    // error.
    EXPECT_EQ(result.Value("No such control"), "");
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_FALSE(seen.boxes[0].defaulted);
    ASSERT_EQ(seen.dialogs.size(), 1u);
    EXPECT_FALSE(seen.dialogs[0].defaulted);
    EXPECT_EQ(seen.dialogs[0].result.Value("Track 1"), "201") << "the observer sees the filled controls";
}

TEST(QueuedAnswerShell, UnansweredAndUnmatchedTakeTheFirstButton) {
    Seen seen;
    QueuedAnswerShell shell(seen.Observer());
    EXPECT_EQ(shell.MessageBox("x", "c", BoxButtons::YesNo, BoxIcon::Question), BoxResult::Yes);
    EXPECT_TRUE(seen.boxes.back().defaulted);

    // Send fits neither OK nor Cancel, so the box falls back to Ok. The answer is used up all the
    // same: unmatched keeps its text and nothing stays pending for the next call.
    shell.QueueAnswer("Send");
    EXPECT_EQ(shell.MessageBox("x", "c", BoxButtons::OkCancel, BoxIcon::None), BoxResult::Ok);
    EXPECT_TRUE(seen.boxes.back().defaulted);
    EXPECT_EQ(seen.boxes.back().unmatched, "Send");
    EXPECT_EQ(shell.PendingAnswers(), 0u);

    const DialogResult result = shell.RunDialog(DialogRequest{"Send Track Inventory", {}, {"Send", "Cancel"}});
    EXPECT_EQ(result.button, "Send");
    EXPECT_TRUE(seen.dialogs.back().defaulted);
}

TEST(QueuedAnswerShell, ObserverSeesEventsAsTheyHappen) {
    Seen seen;
    QueuedAnswerShell shell(seen.Observer());
    shell.SetCurrentScreen(4);
    // Setting the number already shown reports nothing, so the list below holds screen 4 once.
    shell.SetCurrentScreen(4);
    shell.Repaint();
    shell.MessageBox("t", "Track Tag Read", BoxButtons::Ok, BoxIcon::Error);
    shell.RunDialog(DialogRequest{"Send Track Inventory", {}, {"Send"}});
    // Repaints are counted apart from the events, so the one made before the box leaves no entry
    // here.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"screen 4", "box Track Tag Read", "dialog Send Track Inventory"}));
    EXPECT_EQ(seen.repaints, 1);
    EXPECT_EQ(shell.CurrentScreen(), 4);
}

}  // namespace
}  // namespace platform
