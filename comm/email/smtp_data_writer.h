#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace comm {

// The message text after DATA, as SMTP must carry it (RFC 5321 sections 2.3.8 and 4.5.2): every line that
// begins with "." gets a second "." (the server removes one; a lone "." would end the message early and
// the rest would be read as commands), and a CR or LF that is not part of a CR LF pair becomes CR LF (a
// bare line end is read differently by different servers, one more way to end the message early).
// The text goes out in pieces of at most kPieceSize bytes, one send call each.
class SmtpDataWriter {
  public:
    static constexpr std::size_t kPieceSize = 350;

    // send returns 0 or an errno; it is called from Write and Finish only.
    explicit SmtpDataWriter(std::function<int(std::string_view)> send);

    // Adds message text. False once a send has failed; nothing more is sent after that.
    [[nodiscard]] bool Write(std::string_view text);
    // Ends the line in progress, sends the end-of-data line "." and everything still held. False when a
    // send failed (now or before).
    [[nodiscard]] bool Finish();

  private:
    void Put(char c);
    bool SendFullPieces();

    std::function<int(std::string_view)> send_;
    std::string pending_;
    bool atLineStart_ = true;
    bool heldCr_ = false;
    bool failed_ = false;
};

}  // namespace comm
