#include "comm/time_replies.h"

#include <climits>
#include <cstddef>

namespace comm {

namespace {

// The decimal value at the start of the text as the C library's atoi reads it (blanks skipped, a sign, the
// digits up to the first other character; 0 when there are none), held to the range of an int.
int DecimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;  // held, never overflows
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Walks a reply from separator to separator: each step reads the number before the next separator and
// cuts the text there. The first cut is what the messages show from then on.
class ReplyCutter {
  public:
    explicit ReplyCutter(std::string_view reply) : reply_(reply.substr(0, reply.find('\0'))), shown_(reply_) {}

    // Skips to the next separator without reading a number (the daytime line's Julian date).
    bool Skip(char separator) {
        const std::size_t at = reply_.find(separator, next_);
        if (at == std::string_view::npos) return false;
        next_ = at + 1;
        return true;
    }
    // The number before the next separator, cutting the text there; false when the separator is missing.
    bool Take(char separator, int& number) {
        const std::size_t at = reply_.find(separator, next_);
        if (at == std::string_view::npos) return false;
        number = DecimalValue(reply_.substr(next_, at - next_));
        if (!cut_) {
            shown_ = reply_.substr(0, at);
            cut_ = true;
        }
        next_ = at + 1;
        return true;
    }
    std::string_view Shown() const { return shown_; }

  private:
    std::string_view reply_;  // up to a zero byte, as the reply is read as text
    std::string_view shown_;
    std::size_t next_ = 0;
    bool cut_ = false;
};

TimeReply Finish(const ReplyCutter& cutter, int badForm, const platform::LocalTime& utc) {
    TimeReply reply;
    reply.badForm = badForm;
    reply.utc = utc;
    reply.shown.assign(cutter.Shown());
    return reply;
}

}  // namespace

TimeReply ParseHostTimeReply(std::string_view text) {
    ReplyCutter cutter(text);
    platform::LocalTime t;
    struct Step {
        char separator;
        int* number;
    };
    const Step steps[] = {{'/', &t.month}, {'/', &t.day},    {' ', &t.year},
                          {':', &t.hour},  {':', &t.minute}, {'\r', &t.second}};
    for (int i = 0; i < 6; ++i) {
        if (!cutter.Take(steps[i].separator, *steps[i].number)) return Finish(cutter, i + 1, t);
    }
    return Finish(cutter, 0, t);
}

TimeReply ParseDaytimeReply(std::string_view text) {
    ReplyCutter cutter(text);
    platform::LocalTime t;
    if (!cutter.Skip(' ')) return Finish(cutter, 1, t);
    struct Step {
        char separator;
        int* number;
    };
    const Step steps[] = {{'-', &t.year}, {'-', &t.month},  {' ', &t.day},
                          {':', &t.hour}, {':', &t.minute}, {' ', &t.second}};
    for (int i = 0; i < 6; ++i) {
        if (!cutter.Take(steps[i].separator, *steps[i].number)) return Finish(cutter, i + 2, t);
    }
    t.year += 2000;  // the line gives the year in two digits
    return Finish(cutter, 0, t);
}

}  // namespace comm
