#pragma once

#include <string>
#include <string_view>

namespace comm {

// Quoted-printable encoding (RFC 2045 section 6.7) of a text file fed in blocks, so that every mail
// program decodes exactly the bytes that were fed: each CR LF pair of the data becomes a line break of the
// encoding, every other CR or LF, "=", control and 8-bit byte an "=XX" escape, a blank or tab at the end of
// a line an escape too, and lines are kept to 76 characters with soft breaks ("=" at the line end).
//
// The encoding never ends with a line break of its own: a MIME boundary that follows must be preceded by
// one CR LF, which belongs to the boundary, so the decoded data ends where the fed data ended.
class QuotedPrintableEncoder {
  public:
    // The encoding of the block, appended to out. A CR at the end of a block or a trailing blank is held
    // until the next byte shows what it is.
    void Encode(std::string_view block, std::string& out);
    // The held bytes, appended to out; the encoder is ready for new data.
    void Finish(std::string& out);

  private:
    void Emit(std::string_view token, std::string& out);
    void EmitEscaped(unsigned char c, std::string& out);
    // Where the held blank stands: inside a line it is written as it is, at a line's end encoded.
    enum class BlankAt { InLine, LineEnd };
    void FlushHeldBlank(BlankAt at, std::string& out);

    int lineLength_ = 0;
    bool heldCr_ = false;
    char heldBlank_ = 0;  // ' ' or '\t' not yet written, 0 for none
};

}  // namespace comm
