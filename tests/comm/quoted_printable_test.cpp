/*
 * Checks the quoted-printable encoder against a table of inputs, first in one piece and then cut
 * into small blocks, and checks the line length on a longer mixed text. All tests go through the
 * Encode helper.
 */
#include "comm/email/quoted_printable.h"

#include <gtest/gtest.h>

#include <string>

namespace comm {
namespace {

// Finish has to follow the last block: whether a trailing blank or CR needs an escape is known
// only at the end of the data, as in "end " giving "end=20".
std::string Encode(std::string_view data, std::size_t blockSize = 1000) {
    QuotedPrintableEncoder encoder;
    std::string out;
    for (std::size_t at = 0; at < data.size(); at += blockSize) encoder.Encode(data.substr(at, blockSize), out);
    encoder.Finish(out);
    return out;
}

struct Case {
    const char* name;
    std::string data;
    std::string encoded;
};

// A line holds at most 76 characters including the "=" of a soft break, so 80 letters split into
// 75 and 5. After 74 letters "=3D" would reach 77, so the break comes before the whole escape.
const Case kCases[] = {
    {"plain text", "KVT T94 0001", "KVT T94 0001"},
    {"equals sign", "A=41\r\n", "A=3D41\r\n"},
    {"CR LF pairs are line breaks", "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},
    {"blank before a line break", "x \r\ny", "x=20\r\ny"},
    {"tab before a line break", "x\t\r\n", "x=09\r\n"},
    {"blank inside a line", "a b", "a b"},
    {"blank at the very end", "end ", "end=20"},
    {"bare LF", "a\nb", "a=0Ab"},
    {"bare CR", "a\rb", "a=0Db"},
    {"CR at the very end", "end \r", "end =0D"},
    {"control and 8-bit bytes", std::string("\x00\x1b\x80\xff", 4), "=00=1B=80=FF"},
    {"leading dot is left to the transport", ".\r\n.x", ".\r\n.x"},
    {"long line gets a soft break", std::string(80, 'a'), std::string(75, 'a') + "=\r\n" + std::string(5, 'a')},
    {"escape never split by a soft break", std::string(74, 'a') + "=", std::string(74, 'a') + "=\r\n=3D"},
    {"line break resets the length", std::string(75, 'a') + "\r\n" + std::string(75, 'b'),
     std::string(75, 'a') + "\r\n" + std::string(75, 'b')},
};

TEST(QuotedPrintable, EncodesEachKindOfByte) {
    for (const Case& c : kCases) EXPECT_EQ(Encode(c.data), c.encoded) << c.name;
}

// The attachment is read in blocks: a CR LF pair or a trailing blank split over two blocks must encode as
// if the data came in one piece.
TEST(QuotedPrintable, BlockBoundariesDoNotChangeTheEncoding) {
    for (const Case& c : kCases) {
        for (std::size_t block : {1, 2, 3, 7}) EXPECT_EQ(Encode(c.data, block), c.encoded) << c.name << " / " << block;
    }
}

TEST(QuotedPrintable, EncodedLinesStayWithin76Characters) {
    std::string data;
    // Mixes escaped and plain bytes so that escapes meet the line limit at varying columns.
    for (int i = 0; i < 500; ++i) data += static_cast<char>(i % 7 == 0 ? '=' : (i % 5 == 0 ? ' ' : 'x'));
    const std::string out = Encode(data);
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find("\r\n", start);
        // The last line has no CR LF; end + 2 then lies past the end and stops the loop.
        if (end == std::string::npos) end = out.size();
        EXPECT_LE(end - start, 76u);
        start = end + 2;
    }
}

}  // namespace
}  // namespace comm
