/*
 * Turns message text into the form that SMTP's DATA phase carries and passes it to the send
 * callback in pieces. Write feeds characters through Put into pending_, from which full pieces
 * leave at once; the remainder waits for Finish, which must come last.
 */
#include "comm/email/smtp_data_writer.h"

#include <utility>

namespace comm {

SmtpDataWriter::SmtpDataWriter(std::function<int(std::string_view)> send) : send_(std::move(send)) {}

void SmtpDataWriter::Put(char c) {
    if (atLineStart_ && c == '.') pending_ += '.';
    pending_ += c;
    atLineStart_ = c == '\n';
}

bool SmtpDataWriter::SendFullPieces() {
    std::size_t sent = 0;
    while (!failed_ && pending_.size() - sent >= kPieceSize) {
        if (send_(std::string_view(pending_).substr(sent, kPieceSize)) != 0) failed_ = true;
        sent += kPieceSize;
    }
    pending_.erase(0, sent);
    return !failed_;
}

bool SmtpDataWriter::Write(std::string_view text) {
    if (failed_) return false;
    for (const char c : text) {
        // A CR is held until the next character is known, even across calls: "a\r" followed by
        // "\nb" gives one CR LF, and "a\rb" becomes "a\r\nb".
        if (heldCr_) {
            heldCr_ = false;
            Put('\r');
            Put('\n');
            if (c == '\n') continue;
        }
        if (c == '\r') {
            heldCr_ = true;
        } else if (c == '\n') {
            Put('\r');
            Put('\n');
        } else {
            Put(c);
        }
    }
    return SendFullPieces();
}

bool SmtpDataWriter::Finish() {
    if (failed_) return false;
    if (heldCr_ || !atLineStart_) {
        heldCr_ = false;
        Put('\r');
        Put('\n');
    }
    // Appended directly, because Put would double this dot.
    pending_ += ".\r\n";
    if (!SendFullPieces()) return false;
    if (!pending_.empty() && send_(pending_) != 0) failed_ = true;
    pending_.clear();
    return !failed_;
}

}  // namespace comm
