#include "comm/email/quoted_printable.h"

namespace comm {

namespace {

// Characters of an encoded line before the soft break's "=" (76 in all).
constexpr int kMaxLineBeforeSoftBreak = 75;

}  // namespace

void QuotedPrintableEncoder::Emit(std::string_view token, std::string& out) {
    if (lineLength_ + static_cast<int>(token.size()) > kMaxLineBeforeSoftBreak) {
        out += "=\r\n";
        lineLength_ = 0;
    }
    out += token;
    lineLength_ += static_cast<int>(token.size());
}

void QuotedPrintableEncoder::EmitEscaped(unsigned char c, std::string& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char token[3] = {'=', kHex[c >> 4], kHex[c & 15]};
    Emit(std::string_view(token, 3), out);
}

void QuotedPrintableEncoder::FlushHeldBlank(BlankAt at, std::string& out) {
    if (heldBlank_ == 0) return;
    const char blank = heldBlank_;
    heldBlank_ = 0;
    // A blank right before a line end is dropped by decoders (RFC 2045 rule 3), so it travels escaped.
    if (at == BlankAt::LineEnd) {
        EmitEscaped(static_cast<unsigned char>(blank), out);
    } else {
        Emit(std::string_view(&blank, 1), out);
    }
}

void QuotedPrintableEncoder::Encode(std::string_view block, std::string& out) {
    for (const char ch : block) {
        const auto c = static_cast<unsigned char>(ch);
        if (heldCr_) {
            heldCr_ = false;
            if (c == '\n') {
                FlushHeldBlank(BlankAt::LineEnd, out);
                out += "\r\n";
                lineLength_ = 0;
                continue;
            }
            FlushHeldBlank(BlankAt::InLine, out);
            EmitEscaped('\r', out);
        }
        if (c == '\r') {
            heldCr_ = true;
        } else if (c == ' ' || c == '\t') {
            FlushHeldBlank(BlankAt::InLine, out);
            heldBlank_ = static_cast<char>(c);
        } else {
            FlushHeldBlank(BlankAt::InLine, out);
            if (c >= 33 && c <= 126 && c != '=') {
                Emit(std::string_view(&ch, 1), out);
            } else {
                EmitEscaped(c, out);
            }
        }
    }
}

void QuotedPrintableEncoder::Finish(std::string& out) {
    if (heldCr_) {
        heldCr_ = false;
        FlushHeldBlank(BlankAt::InLine, out);
        EmitEscaped('\r', out);
    }
    // The end of the data is followed by the boundary's line break: a blank there is trailing.
    FlushHeldBlank(BlankAt::LineEnd, out);
    lineLength_ = 0;
}

}  // namespace comm
