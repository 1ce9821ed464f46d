/*
 * Runs text through an SmtpDataWriter and compares what it sends with the expected SMTP DATA
 * bytes. The writer gets a send function that stores each piece in a Wire, so a test can check
 * both the joined bytes and where they were cut. Writes come first and Finish last, since Finish
 * adds the closing dot line. The send function keeps a pointer to its Wire, which must therefore
 * stay in place and outlive the writer.
 */
#include "comm/email/smtp_data_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace comm {
namespace {

// What went out on the wire, piece by piece.
struct Wire {
    std::vector<std::string> pieces;
    int failAt = -1;  // the piece whose send fails

    SmtpDataWriter Writer() {
        return SmtpDataWriter([this](std::string_view piece) {
            // The failed piece is not stored, so the size stays at failAt and a repeated send
            // would fail as well. The default -1 matches no size.
            if (static_cast<int>(pieces.size()) == failAt) return EPIPE;
            pieces.emplace_back(piece);
            return 0;
        });
    }
    std::string All() const {
        std::string all;
        for (const std::string& p : pieces) all += p;
        return all;
    }
};

TEST(SmtpDataWriter, DoublesLeadingDotsAndEndsTheData) {
    const struct {
        const char* name;
        std::vector<std::string> writes;
        std::string wire;
    } cases[] = {
        {"dot at the start of the text", {".hidden\r\n"}, "..hidden\r\n.\r\n"},
        {"a lone dot line", {"a\r\n.\r\nb\r\n"}, "a\r\n..\r\nb\r\n.\r\n"},
        {"dot in the middle stays", {"a.b\r\n"}, "a.b\r\n.\r\n"},
        {"dot after a line break in an earlier write", {"a\r\n", ".b"}, "a\r\n..b\r\n.\r\n"},
        {"CR LF split over writes", {"a\r", "\n.b\r\n"}, "a\r\n..b\r\n.\r\n"},
        {"bare LF becomes CR LF", {"a\n.\nb"}, "a\r\n..\r\nb\r\n.\r\n"},
        {"bare CR becomes CR LF", {"a\r.b"}, "a\r\n..b\r\n.\r\n"},
        {"nothing written", {}, ".\r\n"},
    };
    for (const auto& c : cases) {
        Wire wire;
        SmtpDataWriter writer = wire.Writer();
        for (const std::string& w : c.writes) ASSERT_TRUE(writer.Write(w)) << c.name;
        ASSERT_TRUE(writer.Finish()) << c.name;
        EXPECT_EQ(wire.All(), c.wire) << c.name;
    }
}

TEST(SmtpDataWriter, SendsPiecesOfAtMost350Bytes) {
    Wire wire;
    SmtpDataWriter writer = wire.Writer();
    const std::string text(1000, 'x');
    ASSERT_TRUE(writer.Write(text));
    ASSERT_TRUE(writer.Finish());
    // Two full pieces leave 300 bytes, and with the five of the ending they make one last piece of
    // 305. A writer that sent its remainder before Finish would give four.
    ASSERT_EQ(wire.pieces.size(), 3u);
    EXPECT_EQ(wire.pieces[0].size(), 350u);
    EXPECT_EQ(wire.pieces[1].size(), 350u);
    EXPECT_EQ(wire.All(), text + "\r\n.\r\n");
}

TEST(SmtpDataWriter, StopsAfterAFailedSend) {
    Wire wire;
    wire.failAt = 1;
    SmtpDataWriter writer = wire.Writer();
    // 800 bytes need more than one piece, so the second send, index 1, fails inside this call.
    EXPECT_FALSE(writer.Write(std::string(800, 'x')));
    EXPECT_FALSE(writer.Write("more"));
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(wire.pieces.size(), 1u);
}

}  // namespace
}  // namespace comm
