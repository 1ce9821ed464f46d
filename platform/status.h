#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The outcome of an operation of the program's own that can fail: ok, or one of a few named kinds of
// failure with a message saying what failed (the message is for a log line or a box, never parsed).
// An ok status holds no memory (one null pointer), so returning one costs no more than returning a bool.
// Every function returning a Status must have its result looked at: a dropped failure is a compile error;
// where dropping one is safe the call says why in a `(void)` comment.
//
// Where a number is part of the system's own behaviour (a result code the tools print, a sender's result
// kept in a queue entry), that number stays a named enum of its own instead (comm/send_result.h).
class [[nodiscard]] Status final {
  public:
    enum class Code : unsigned char {
        kOk = 0,
        kNotFound,         // the thing asked for (a file, a record, a field) does not exist
        kInvalidArgument,  // the caller's value cannot be used (out of range, malformed, refused by a rule)
        kIoError,          // a file or device could not be opened, read or written
        kRefused,          // the request was turned down (setup missing, queue full); nothing was done
        kCorruption,       // stored data is damaged
    };

    Status() noexcept = default;
    Status(const Status& other) : state_(other.state_ ? std::make_unique<State>(*other.state_) : nullptr) {}
    Status& operator=(const Status& other) {
        if (this != &other) state_ = other.state_ ? std::make_unique<State>(*other.state_) : nullptr;
        return *this;
    }
    Status(Status&&) noexcept = default;
    Status& operator=(Status&&) noexcept = default;
    ~Status() = default;

    static Status Ok() noexcept { return Status(); }
    static Status NotFound(std::string_view message) { return Status(Code::kNotFound, message); }
    static Status InvalidArgument(std::string_view message) { return Status(Code::kInvalidArgument, message); }
    static Status IoError(std::string_view message) { return Status(Code::kIoError, message); }
    static Status Refused(std::string_view message) { return Status(Code::kRefused, message); }
    static Status Corruption(std::string_view message) { return Status(Code::kCorruption, message); }

    bool ok() const noexcept { return state_ == nullptr; }
    Code code() const noexcept { return state_ ? state_->code : Code::kOk; }
    bool IsNotFound() const noexcept { return code() == Code::kNotFound; }
    bool IsInvalidArgument() const noexcept { return code() == Code::kInvalidArgument; }
    bool IsIoError() const noexcept { return code() == Code::kIoError; }
    bool IsRefused() const noexcept { return code() == Code::kRefused; }
    bool IsCorruption() const noexcept { return code() == Code::kCorruption; }

    // What failed; empty when ok.
    std::string_view message() const noexcept {
        return state_ ? std::string_view(state_->message) : std::string_view();
    }
    // "OK", or the kind and the message: "IO error: could not open \"a.txt\"".
    std::string ToString() const;

  private:
    struct State {
        Code code;
        std::string message;
    };

    Status(Code code, std::string_view message) : state_(std::make_unique<State>(State{code, std::string(message)})) {}

    std::unique_ptr<State> state_;  // null when ok
};

}  // namespace platform
