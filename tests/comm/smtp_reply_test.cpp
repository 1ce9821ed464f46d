/*
 * Feeds server replies to the two functions that read them. CompleteReplyLength says how many
 * received bytes make up one whole reply, with 0 meaning that more must be read. JudgeReply then
 * compares a reply with the expected code, or a second accepted one, and gives the EmailResult.
 */
#include <gtest/gtest.h>

#include "comm/email/smtp_dialogue.h"

namespace comm {
namespace {

TEST(SmtpReply, IsCompleteOnlyWithItsFinalLine) {
    const struct {
        std::string_view received;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"220 mail.test ESMTP", 0},  // no line end yet
        {"220 ready\r\n", 11},
        {"250-mail.test\r\n250-SIZE 100\r\n", 0},
        {"250-mail.test\r\n250-STARTTLS\r\n250 HELP\r\n", 39},
        {"250-a\r\n250 b\r\n221 extra", 14},  // a following reply is not part of this one
        {"354\r\n", 5},                       // a bare code is a final line
        {"garbage\r\n", 9},                   // a line that is no continuation ends the reply
    };
    // In the case followed by 221, the two 250 lines take 7 bytes each with their line ends, hence
    // 14.
    for (const auto& c : cases) EXPECT_EQ(CompleteReplyLength(c.received), c.length) << c.received;
}

TEST(SmtpReply, AcceptsAnyLineWithTheCodeAndTellsRefusalsFromSurprises) {
    const struct {
        std::string_view reply;
        std::string_view expected;
        std::string_view second;
        EmailResult result;
    } cases[] = {
        {"250 OK\r\n", "250", "", EmailResult::kSent},
        {"220-hello\r\n220-there\r\n250 odd server\r\n", "250", "", EmailResult::kSent},
        {"250 Authenticated\r\n", "235", "250", EmailResult::kSent},
        {"235 2.7.0 Authentication successful\r\n", "235", "250", EmailResult::kSent},
        {"550 5.1.1 Recipient refused\r\n", "250", "", EmailResult::kPermanentFailure},
        {"535 5.7.8 Authentication credentials invalid\r\n", "235", "250", EmailResult::kPermanentFailure},
        {"451 try again later\r\n", "250", "", EmailResult::kNoReply},
        {"354 go ahead\r\n", "250", "", EmailResult::kNoReply},
    };
    // The 220 lines before a 250 do not spoil the match. Without a match, 550 and 535 are
    // permanent failures, while 451 and 354 count as no usable reply.
    for (const auto& c : cases) EXPECT_EQ(JudgeReply(c.reply, c.expected, c.second), c.result) << c.reply;
}

}  // namespace
}  // namespace comm
