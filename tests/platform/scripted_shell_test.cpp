/*
 * Puts ScriptedShell through queued answers, defaults and observer events. The shell keeps its own
 * record of boxes and dialogs, so the first two tests read LastBox and Dialogs after each call and
 * set no observer. The last test sets one, because only a shared list shows how screens, boxes and
 * dialogs follow each other.
 */
#include "platform/scripted_shell.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ScriptedShell, AnswersBoxesAndDialogsInQueueOrder) {
    ScriptedShell shell;
    shell.QueueAnswer(BoxResult::No);
    // Fills do not answer the box; they wait for the dialog whose controls bear these names.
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
    EXPECT_EQ(result.Value("No such control"), "");
    // OK was queued and is one of the dialog's buttons, so this is an answer and not the fallback.
    EXPECT_FALSE(shell.Dialogs().front().defaulted);
}

TEST(ScriptedShell, UnansweredAndUnmatchedTakeTheFirstButton) {
    ScriptedShell shell;
    EXPECT_EQ(shell.MessageBox("x", "c", BoxButtons::YesNo, BoxIcon::Question), BoxResult::Yes);
    EXPECT_TRUE(shell.LastBox()->defaulted);

    // The box has no Send button: it returns Ok, marks itself defaulted, and still removes the
    // answer from the queue.
    shell.QueueAnswer("Send");
    EXPECT_EQ(shell.MessageBox("x", "c", BoxButtons::OkCancel, BoxIcon::None), BoxResult::Ok);
    EXPECT_TRUE(shell.LastBox()->defaulted);
    EXPECT_EQ(shell.LastBox()->unmatched, "Send");
    EXPECT_EQ(shell.PendingAnswers(), 0u);

    const DialogResult result = shell.RunDialog(DialogRequest{"Send Track Inventory", {}, {"Send", "Cancel"}});
    EXPECT_EQ(result.button, "Send");
    EXPECT_TRUE(shell.Dialogs().back().defaulted);
}

TEST(ScriptedShell, ObserverSeesEventsAsTheyHappen) {
    ScriptedShell shell;
    std::vector<std::string> events;
    // The callbacks append to a local list by reference, so the list is declared before they are
    // set and must last through the calls below.
    shell.SetObserver({[&](const ScriptedShell::Box& b) { events.push_back("box " + b.caption); },
                       [&](const ScriptedShell::Dialog& d) { events.push_back("dialog " + d.request.name); },
                       [&](int screen) { events.push_back("screen " + std::to_string(screen)); }});
    shell.SetCurrentScreen(4);
    shell.SetCurrentScreen(4);
    shell.MessageBox("t", "Track Tag Read", BoxButtons::Ok, BoxIcon::Error);
    shell.RunDialog(DialogRequest{"Send Track Inventory", {}, {"Send"}});
    EXPECT_EQ(events, (std::vector<std::string>{"screen 4", "box Track Tag Read", "dialog Send Track Inventory"}));
}

}  // namespace
}  // namespace platform
