#include "core/tables/comments_pool.h"

#include <algorithm>

namespace core {

CarCommentsPool::CarCommentsPool() { bytes_.fill(kFreeCommentByte); }

std::string CarCommentsPool::TextAt(int offset) const {
    std::string text;
    for (int i = offset; i < kCommentsPoolSize && bytes_[i] != 0; ++i) text += static_cast<char>(bytes_[i]);
    return text;
}

int CarCommentsPool::Store(std::string_view text) {
    if (const std::size_t end = text.find('\0'); end != std::string_view::npos) text = text.substr(0, end);
    // The text, its terminator and one free byte behind them.
    const std::size_t needed = text.size() + 2;
    if (needed > static_cast<std::size_t>(kCommentsPoolSize)) return -1;
    std::size_t run = 0;
    int start = -1;
    for (int i = 0; i < kCommentsPoolSize; ++i) {
        run = bytes_[i] == kFreeCommentByte ? run + 1 : 0;
        if (run == needed) {
            start = i + 1 - static_cast<int>(needed);
            break;
        }
    }
    if (start == -1) return -1;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<std::uint8_t>(text[k]);
        // 0xFF marks a free byte: a stored 0xFF would let the next comment overwrite this one.
        bytes_[start + k] = c == kFreeCommentByte ? static_cast<std::uint8_t>('?') : c;
    }
    bytes_[start + text.size()] = 0;
    used_ = std::max(used_, start + static_cast<int>(text.size()) + 1);
    return start;
}

void CarCommentsPool::Free(int offset) {
    for (int i = offset; i < kCommentsPoolSize; ++i) {
        const bool terminator = bytes_[i] == 0;
        bytes_[i] = kFreeCommentByte;
        if (terminator) break;
    }
}

bool CarCommentsPool::PutBack(int offset, std::string_view text) {
    const std::size_t end = static_cast<std::size_t>(offset) + text.size();
    if (text.empty() || offset < 0 || end > bytes_.size()) return false;
    std::copy(text.begin(), text.end(), bytes_.begin() + offset);
    if (end < bytes_.size()) bytes_[end] = 0;  // a damaged text that ran to the pool's end had none
    return true;
}

void CarCommentsPool::Clear() {
    bytes_.fill(kFreeCommentByte);
    used_ = 0;
}

void CarCommentsPool::SetUsedLength(int length) { used_ = std::clamp(length, 0, kCommentsPoolSize); }

}  // namespace core
