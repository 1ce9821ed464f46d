#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/mutex.h"

namespace tools {

// What the simulated reader is and how it misbehaves.
struct ReaderSimulatorOptions {
    std::string model = "Bexlor-500";
    std::string version = "2.15";
    std::string serial = "1234";
    std::vector<std::string> tagLines;  // tag reports waiting in the reader's buffer, oldest first
    bool silent = false;                // answers nothing at all
    int errorAfter = -1;                // from the command after this many answers "#Error" (-1: never)
};

// The vehicle-mounted AEI reader's side of the command protocol, without the wire: it takes the bytes the
// handheld sends and gives the bytes the reader answers. Commands start with "#" and end with "\r\n"; a
// poll is the single byte 0x05. Replies: "#Done" for the commands of the reader's command set, "#Model ..."
// for "#505" (model, version and serial number), "#Copy" for "#63", "#Error" for anything else; a poll is
// answered with the oldest buffered tag line followed by "#Done", or "#Done" alone. Every line ends in
// "\r\n". Safe to use from several threads.
class ReaderSimulator {
  public:
    explicit ReaderSimulator(ReaderSimulatorOptions options);

    // The replies to the commands these bytes complete (a partial command waits for its end).
    std::string Receive(std::span<const std::uint8_t> bytes);

    // A tag report taken into the reader's buffer: a line starting with "#" as it stands, or 20
    // characters of six-bit tag text, which the reader dresses as a report (read time and aux values).
    void AddTagLine(std::string_view line);
    void SetSilent(bool silent);
    void SetErrorAfter(int commands);
    // From now on `command` is answered with `reply` (its lines with their "\r\n"; empty: no answer).
    void OverrideReply(std::string command, std::string reply);

    // Every complete command received, oldest first (the poll as "\x05").
    std::vector<std::string> Commands() const;
    std::size_t TagLinesWaiting() const;

  private:
    std::string Answer(const std::string& command) REQUIRES(mutex_);

    mutable platform::Mutex mutex_;
    ReaderSimulatorOptions options_ GUARDED_BY(mutex_);
    std::deque<std::string> tagLines_ GUARDED_BY(mutex_);
    std::string partial_ GUARDED_BY(mutex_);
    std::vector<std::string> commands_ GUARDED_BY(mutex_);
    std::vector<std::pair<std::string, std::string>> overrides_ GUARDED_BY(mutex_);
};

// A tag report line as the reader sends it for 20 characters of six-bit tag text: "#", the text, "&", the
// read time, "%" and the aux values, and "\r\n".
std::string TagReportLine(std::string_view tagText, std::string_view readTime, std::string_view auxValues);

}  // namespace tools
