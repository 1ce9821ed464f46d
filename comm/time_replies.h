#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace comm {

// A clock reply taken apart. The numbers are cut out of the reply in place, as the replies have always been
// read: once the first number is taken, the text the messages show ends before its separator.
struct TimeReply {
    // 0 when every separator was found; otherwise the number of the first one missing, which is the number
    // of the "Bad ... time data" message.
    int badForm = 0;
    platform::LocalTime utc;  // the numbers read, as UTC (when badForm is 0; not checked to be a real time)
    std::string shown;        // the reply as the messages quote it
};

// The host software's answer to "TIME": month "/" day "/" year " " hour ":" minute ":" second "\r". Forms
// 1-6: no "/", no second "/", no blank after the year, no ":", no second ":", no "\r" after the seconds.
TimeReply ParseHostTimeReply(std::string_view reply);

// A daytime (RFC 867) line of the internet time service, "JJJJJ YY-MM-DD HH:MM:SS ..." (the Modified Julian
// Date, a two-digit year of 2000 on, then the time and further fields). Forms 1-7: no blank, no "-" after it,
// no second "-", no blank after the day, no ":", no second ":", no blank after the seconds.
TimeReply ParseDaytimeReply(std::string_view reply);

}  // namespace comm
