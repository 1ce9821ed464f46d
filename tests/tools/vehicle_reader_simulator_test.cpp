/*
 * Drives the simulated reader with raw bytes and compares its replies as text. Commands gather
 * until their line end, while the single byte 0x05 is answered at once and fetches a waiting tag
 * line. One reader keeps its state across the sends of a test, so their order matters.
 */
#include "tools/vehicle_reader_simulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tools {
namespace {

std::string Send(ReaderSimulator& reader, const std::string& bytes) {
    // The size is passed along, so the bytes need no terminator and may hold part of a command or
    // several.
    return reader.Receive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ReaderSimulator, AnswersTheCommandSetAsTheReaderDoes) {
    ReaderSimulator reader(ReaderSimulatorOptions{});
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"#01\r\n", "#Done\r\n"},
        {"#505\r\n", "#Model Bexlor-500 Ver 2.15 SN 1234\r\n"},
        {"#64705C\r\n", "#Done\r\n"},
        {"#6440A\r\n", "#Done\r\n"},
        {"#2009:05:03\r\n", "#Done\r\n"},
        {"#2103/21/25\r\n", "#Done\r\n"},
        {"#63\r\n", "#Copy\r\n"},
        {"#67F\r\n", "#Done\r\n"},
        {"#99\r\n", "#Error\r\n"},
        {"#20 bad\r\n", "#Error\r\n"},
        {"\x05", "#Done\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Send(reader, c.command), c.reply) << c.command;
    EXPECT_EQ(Send(reader, "#0"), "") << "a command is answered once its line end has come";
    EXPECT_EQ(Send(reader, "1\r\n#00\r\n"), "#Done\r\n#Done\r\n");
    EXPECT_EQ(reader.Commands().back(), "#00");
}

TEST(ReaderSimulator, PollsFetchOneBufferedTagLineEach) {
    ReaderSimulatorOptions options;
    options.tagLines = {"ABCDEFGHIJKLMNOPQRST", "#ready made line&x"};
    ReaderSimulator reader(options);
    // A bare tag text is wrapped with "#", a time and zero aux values. A line that already begins
    // with "#" only gets its line end.
    EXPECT_EQ(Send(reader, "\x05"), "#ABCDEFGHIJKLMNOPQRST&2025-03-21 09:05:03.000%0-0-00-0\r\n#Done\r\n");
    EXPECT_EQ(Send(reader, "\x05"), "#ready made line&x\r\n#Done\r\n");
    EXPECT_EQ(Send(reader, "\x05"), "#Done\r\n");
    EXPECT_EQ(reader.TagLinesWaiting(), 0u);
}

TEST(ReaderSimulator, FailureModesSilenceErrorsAndReplacedReplies) {
    ReaderSimulatorOptions options;
    options.errorAfter = 2;
    ReaderSimulator reader(options);
    // Two commands are answered normally, then everything fails, the poll included.
    EXPECT_EQ(Send(reader, "#01\r\n#00\r\n#01\r\n\x05"), "#Done\r\n#Done\r\n#Error\r\n#Error\r\n");
    reader.SetErrorAfter(-1);
    reader.OverrideReply("#63", "#Done\r\n");
    EXPECT_EQ(Send(reader, "#63\r\n"), "#Done\r\n");
    reader.SetSilent(true);
    EXPECT_EQ(Send(reader, "#01\r\n\x05"), "");
    // Four commands in the first send, one in the second and two in the silent one make 7, so
    // polls count too.
    EXPECT_EQ(reader.Commands().size(), 7u) << "a silent reader still hears every command";
}

}  // namespace
}  // namespace tools
