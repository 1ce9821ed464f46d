// A card that fills up while the clerk works, made with the shell's file size limit on the built aei-reader:
// its writes fail as on a full card (the program is not killed by the limit), the clerk is told once that
// nothing is being saved, and a Send whose report file cannot be written says that nothing was queued.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/reader_test_support.h"

namespace {

using readertest::ReaderRun;
using readertest::ReaderSession;
using readertest::TrackTag;

// The thread checker's own runtime cannot start under a file size limit (even "aei-reader --help" crashes in
// it before the program's code runs), so the thread-checked build cannot run this test.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadChecked = true;
#elif defined(__has_feature)
constexpr bool kThreadChecked = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadChecked = false;
#endif

std::vector<std::string> ErrorTexts(const ReaderRun& run) {
    std::vector<std::string> texts;
    for (const jsontest::Value& e : run.Of("error")) texts.push_back(e["text"].text);
    return texts;
}

TEST(ReaderFullCardTest, WritesFailWithoutEndingTheProgramAndTheClerkIsToldOnce) {
    if (kThreadChecked) GTEST_SKIP() << "the thread checker's runtime cannot start under a file size limit";
    // The program's own handling is under test: it must not inherit an ignored signal from this process.
    ::signal(SIGXFSZ, SIG_DFL);
    ReaderSession session;
    ASSERT_EQ(session.RunScript("quit\n").status, 0);

    std::string script = "read " + TrackTag('N', 5, "201") + "\n";
    for (int i = 1; i <= 40; ++i) script += "read " + readertest::Railcar("UP", 1000 + i) + "\nwait 0.2\n";
    script += "answer Yes\nfill \"Send to Corvane\" 1\nanswer Send\nanswer OK\nread " + TrackTag('N', 55, "201") +
              "\nwait 1\nstate\nquit\n";
    // Every file of the folder may grow to 1 KiB at most (two blocks of 512 bytes, or of 1024 in bash).
    session.SetRunPrefix("ulimit -f 2; exec ");
    const ReaderRun run = session.RunScript(script);
    EXPECT_EQ(run.status, 0) << "killed by the file size limit? " << run.err;
    const std::vector<std::string> errors = ErrorTexts(run);
    ASSERT_EQ(errors.size(), 2u) << run.out;
    EXPECT_EQ(errors[0],
              "The data files could not be saved: the data folder cannot be written (the card may be full or "
              "read-only). Nothing is being saved; what is read from now on is lost when the program ends.");
    EXPECT_TRUE(errors[1].starts_with("The report file \"")) << errors[1];
    EXPECT_TRUE(
        errors[1].ends_with("\" for track \"201\" could not be written (the card may be full or read-only). "
                            "Nothing was queued to be sent."))
        << errors[1];
    EXPECT_TRUE(run.LastState()["outputQueue"].items.empty());
    EXPECT_EQ(run.LastState()["vehicleCount"].number, 40) << "the reads are still shown";
}

}  // namespace
