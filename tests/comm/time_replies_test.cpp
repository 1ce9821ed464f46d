/*
 * Checks how two kinds of time reply, a host's and a daytime server's, become a calendar time plus
 * a form code. The cases feed literal replies to the two parsers and look at three results
 * together: the numbers, `badForm`, which is 0 or the position of the first separator not found,
 * and `shown`, the text left for display. Finding the separators and judging the numbers are
 * separate matters, so a reply can have a good form and still hold an impossible date.
 */
#include "comm/time_replies.h"

#include <gtest/gtest.h>

#include <string>

namespace comm {
namespace {

struct ReplyCase {
    std::string reply;
    // Counts the separators in reading order, so 4 means that the first three were found and the
    // fourth was not.
    int badForm;
    std::string shown;
};

TEST(TimeReplies, HostReplyGivesItsNumbersAsUtc) {
    const TimeReply reply = ParseHostTimeReply("12/31/2024 23:59:58\r\n");
    EXPECT_EQ(reply.badForm, 0);
    EXPECT_EQ(reply.utc.year, 2024);
    EXPECT_EQ(reply.utc.month, 12);
    EXPECT_EQ(reply.utc.day, 31);
    EXPECT_EQ(reply.utc.hour, 23);
    EXPECT_EQ(reply.utc.minute, 59);
    EXPECT_EQ(reply.utc.second, 58);
    // `shown` stops at the first separator found even when the reply is good, here the "/" after
    // 12.
    EXPECT_EQ(reply.shown, "12");

    // Each number is read as atoi reads it: leading blanks and a sign, up to the first other character.
    const TimeReply loose = ParseHostTimeReply(" 7/ 4/2025x 1:2:3 junk\r");
    EXPECT_EQ(loose.badForm, 0);
    EXPECT_EQ(loose.utc.month, 7);
    EXPECT_EQ(loose.utc.day, 4);
    EXPECT_EQ(loose.utc.year, 2025);
    EXPECT_EQ(loose.utc.second, 3);
}

TEST(TimeReplies, HostReplyBadFormsNameTheFirstMissingSeparator) {
    // The first case fails before anything is cut and shows the whole reply; the later ones have
    // passed the first "/" and show only "12".
    const ReplyCase cases[] = {
        {"NAK\r\n", 1, "NAK\r\n"},
        {"", 1, ""},
        {"12/31-2024 23:59:58\r", 2, "12"},
        {"12/31/2024T23:59:58\r", 3, "12"},
        {"12/31/2024 23.59.58\r", 4, "12"},
        {"12/31/2024 23:59.58\r", 5, "12"},
        {"12/31/2024 23:59:58\n", 6, "12"},  // no "\r" after the seconds
        {"12/31/2024 23:59:58", 6, "12"},
        // The reply is text: a zero byte ends it.
        {std::string("12/31/2024 23:59:58\0\r", 21), 6, "12"},
    };
    for (const ReplyCase& c : cases) {
        const TimeReply reply = ParseHostTimeReply(c.reply);
        EXPECT_EQ(reply.badForm, c.badForm) << c.reply;
        EXPECT_EQ(reply.shown, c.shown) << c.reply;
    }
}

TEST(TimeReplies, DaytimeLineGivesTheTimeWithTheYearFrom2000) {
    // The leading line feed and the day number are passed over, and the two-digit year 25 becomes
    // 2025.
    const TimeReply reply = ParseDaytimeReply("\n60857 25-06-12 14:03:27 50 0 0 611.2 UTC(NIST) * \n");
    EXPECT_EQ(reply.badForm, 0);
    EXPECT_EQ(reply.utc.year, 2025);
    EXPECT_EQ(reply.utc.month, 6);
    EXPECT_EQ(reply.utc.day, 12);
    EXPECT_EQ(reply.utc.hour, 14);
    EXPECT_EQ(reply.utc.minute, 3);
    EXPECT_EQ(reply.utc.second, 27);
}

TEST(TimeReplies, DaytimeBadFormsNameTheFirstMissingSeparator) {
    // The blank after the day number cuts nothing, so form 2 still shows the whole line. The first
    // "-" does cut, which leaves "60857 25" from form 3 on.
    const ReplyCase cases[] = {
        {"\n60857\n", 1, "\n60857\n"},
        {"60857 25/06/12 14:03:27 50\n", 2, "60857 25/06/12 14:03:27 50\n"},  // nothing cut yet
        {"60857 25-06/12 14:03:27 50\n", 3, "60857 25"},
        {"60857 25-06-12T14:03:27Z\n", 4, "60857 25"},
        {"60857 25-06-12 14.03.27 50\n", 5, "60857 25"},
        {"60857 25-06-12 14:03.27 50\n", 6, "60857 25"},
        {"60857 25-06-12 14:03:27\n", 7, "60857 25"},  // no blank after the seconds
    };
    for (const ReplyCase& c : cases) {
        const TimeReply reply = ParseDaytimeReply(c.reply);
        EXPECT_EQ(reply.badForm, c.badForm) << c.reply;
        EXPECT_EQ(reply.shown, c.shown) << c.reply;
    }
}

TEST(TimeReplies, NumbersTooLargeForAnIntAreHeldNotWrapped) {
    // The separators are all in place, so the form is good; the month is held at the largest
    // 32-bit int and only the calendar check rejects it.
    const TimeReply reply = ParseHostTimeReply("99999999999999999999/1/2025 0:0:0\r");
    EXPECT_EQ(reply.badForm, 0);
    EXPECT_EQ(reply.utc.month, 2147483647);
    EXPECT_FALSE(platform::IsCalendarTime(reply.utc));
}

}  // namespace
}  // namespace comm
