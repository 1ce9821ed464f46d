#include "core/logs/diagnostics.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/files.h"

namespace core {

namespace {

// Returns a view into the caller's text, not a copy. The limit counts bytes of the text alone, so
// a finished line is longer by its stamp and line end.
std::string_view CutText(std::string_view text) {
    return text.size() > kLogTextLimit ? text.substr(0, kLogTextLimit) : text;
}

bool HasLineEnd(std::string_view line) { return line.find("\r\n") != std::string_view::npos; }

// The text as one line of a log that other programs read line by line: the line end it may carry at its end
// ("Start of program\r\n") is the line's end, and every other line break in it (an OEM file's body, a
// host's reply) is written as a blank, so that the next entry starts a line of its own.
std::string OneLogLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    line += "\r\n";
    return line;
}

// One write, so that the line stays whole among other programs' output.
void WriteToStandardError(std::string_view line) {
    std::string text(line);
    text += '\n';
    (void)!::write(STDERR_FILENO, text.data(), text.size());  // standard error is the last resort: nowhere to tell
}

// The result must stay below 128 characters: snprintf returns the length the full text would have
// had, and that length sizes the string.
std::string Format(const char* format, auto... values) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

// Host clock (8), tag forward (10) and scanner (13) have codes but no case here, so their lines
// print "Unknown".
std::string_view CommLogDeviceName(int device) {
    switch (device) {
        case kCommCom1:
            return "COM1";
        case kCommTcpIp:
            return "TCP/IP";
        case kCommEmail:
            return "Email";
        case kCommNistTime:
            return "NIST Time";
        case kCommVehicleReader:
            return "Bexlor";
        case kCommRfReader:
            return "RF Reader";
        case kCommFtp:
            return "FTP";
        case kCommLan:
            return "LAN";
        case kCommIp30:
            return "IP30";
        case kCommBarcode:
            return "Barcode";
        case kCommCompass:
            return "Compass";
        default:
            return "Unknown";
    }
}

std::string_view CommLogDirectionLetter(int direction) {
    switch (direction) {
        case kCommSent:
            return "T";
        case kCommReceived:
            return "R";
        case kCommConnection:
            return "C";
        default:
            return "U";
    }
}

Diagnostics::Diagnostics(const platform::DataFolder& folder, const platform::Clock& clock, platform::Shell& shell)
    : folder_(folder), clock_(clock), shell_(shell), refusalSink_(WriteToStandardError) {}

void Diagnostics::SetSettingsSource(const LogSettingsSource* source) { settings_ = source; }

void Diagnostics::SetRefusalSink(RefusalSink sink) { refusalSink_ = std::move(sink); }

LogSettings Diagnostics::Settings() const { return settings_ ? settings_->GetLogSettings() : LogSettings{}; }

void Diagnostics::EnterFunction(std::string_view name) {
    platform::MutexLock lock(recentMutex_);
    for (int i = kRecentFunctionCount - 1; i > 0; --i) recent_[i] = recent_[i - 1];
    recent_[0].fill('\0');
    std::memcpy(recent_[0].data(), name.data(), std::min<std::size_t>(name.size(), kRecentFunctionNameSize - 1));
}

void Diagnostics::LeaveFunction() {
    platform::MutexLock lock(recentMutex_);
    for (int i = 0; i < kRecentFunctionCount - 1; ++i) recent_[i] = recent_[i + 1];
    recent_[kRecentFunctionCount - 1].fill('\0');
}

std::vector<std::string> Diagnostics::RecentFunctions() const {
    platform::MutexLock lock(recentMutex_);
    std::vector<std::string> names;
    for (const auto& entry : recent_) {
        if (entry[0] == '\0') break;
        names.emplace_back(entry.data());
    }
    return names;
}

void Diagnostics::DataTrap(std::string_view text, std::int32_t index1, std::int32_t index2) {
    std::string trace;
    for (const std::string& name : RecentFunctions()) trace += "\"" + name + "\",";
    // Ten names of 20 characters would take 230 with quotes and commas; 140 still holds the six
    // newest whole (6 x 23 = 138).
    if (trace.size() > 140) trace.resize(140);
    std::string line = "Data Trap: \"" + std::string(text) + "\" index 1 = \"" + std::to_string(index1) +
                       "\" index 2 = \"" + std::to_string(index2) + "\" -" + trace;
    // Logged before the message box opens, so the record does not depend on the box being
    // answered.
    WriteMaintLog(line);
    if (Settings().showDebugMessages) {
        if (line.size() > 200) line.resize(200);
        shell_.MessageBox(line, "Data Trap", platform::BoxButtons::Ok, platform::BoxIcon::Information);
    }
}

void Diagnostics::DebugMessage(std::string_view text, std::int32_t value1, std::int32_t value2) {
    if (!Settings().showDebugMessages) return;
    const std::string line = std::string(text) + ", " + std::to_string(value1) + ", " + std::to_string(value2);
    shell_.MessageBox(line, "Debug", platform::BoxButtons::Ok, platform::BoxIcon::Information);
}

platform::Mutex& Diagnostics::LogMutex(LogFile log) { return logMutexes_[static_cast<std::size_t>(log)]; }

std::string Diagnostics::LogPath(LogFile log) const {
    switch (log) {
        case LogFile::Maint:
            return folder_.PathOf("maint log.txt");
        case LogFile::Comm:
            return folder_.PathOf("comm log.txt");
        case LogFile::TagData:
            return folder_.PathOf("tag data.txt");
        case LogFile::OemStatus: {
            const std::string status = Settings().oemStatusFolder;
            if (status.empty()) return {};
            return status + "/oem status log.txt";
        }
    }
    return {};
}

bool Diagnostics::Append(LogFile log, const std::string& path, const std::string& line) {
    platform::MutexLock lock(LogMutex(log));
    const platform::AppendResult result = platform::AppendToRegularFile(path, line);
    bool& told = refusalTold_[static_cast<std::size_t>(log)];
    if (result == platform::AppendResult::NotRegular && !told) {
        told = true;
        if (refusalSink_) {
            refusalSink_("the log \"" + path +
                         "\" is not a regular file (a symbolic link, a folder, a FIFO or a device): nothing is "
                         "written to it");
        }
    }
    if (result == platform::AppendResult::Written) told = false;
    return result == platform::AppendResult::Written;
}

void Diagnostics::WriteMaintLog(std::string_view text) {
    const platform::LocalTime t = platform::StampTime(clock_);
    std::string line = Format("%02d/%02d/%02d %02d:%02d:%02d  ", t.month, t.day, t.year, t.hour, t.minute, t.second);
    line += OneLogLine(CutText(text));
    (void)Append(LogFile::Maint, LogPath(LogFile::Maint), line);  // a lost line is told on standard error
}

void Diagnostics::WriteCommLog(int device, int direction, std::string_view text) {
    const platform::LocalTime t = platform::StampTime(clock_);
    std::string line = Format("%02d/%02d/%02d %02d:%02d:%02d ", t.month, t.day, t.year, t.hour, t.minute, t.second);
    line += CommLogDirectionLetter(direction);
    line += " (";
    line += CommLogDeviceName(device);
    line += ") ";
    line += CutText(text);
    if (!HasLineEnd(line)) line += "\r\n";
    // Append has released the comm log's lock by now, so the two log locks are not held together.
    if (!Append(LogFile::Comm, LogPath(LogFile::Comm), line)) WriteMaintLog("Could not open comm log file");
}

void Diagnostics::WriteTagDataLog(std::string_view text) {
    const LogSettings settings = Settings();
    if (!settings.generateOemTagDataFile) return;
    // Cut before the prefix is added, so the serial number, reader and stamp do not use up the
    // limit; the comm log below gets this cut text too.
    text = CutText(text);
    const platform::LocalTime t = platform::StampTime(clock_);
    std::string line;
    if (settings.customerCode == 4) {
        line = "\"" + settings.unitSerialNumber + "\",\"" + settings.readerIdentifier + "\",";
    }
    line += Format("%02d/%02d/%02d %02d:%02d,", t.month, t.day, t.year, t.hour, t.minute);
    line += text;
    // Ends the line at its first break: "A\r\nB" is stored as the prefix, "A" and one line end.
    // Unlike the other writers, this one adds no line end to a text without a break.
    if (const std::size_t end = line.find("\r\n"); end != std::string::npos) {
        line.resize(end);
        line += "\r\n";
    }
    if (!Append(LogFile::TagData, LogPath(LogFile::TagData), line)) {
        WriteMaintLog("Could not open tag data file");
        // A tag that could not be stored is not passed on to the comm and OEM status logs.
        return;
    }
    WriteCommLog(kCommRfReader, kCommReceived, text);
    // Passes the finished line, not the bare text, so the status log shows its own stamp followed
    // by the tag line's prefix, and that prefix counts towards the text limit there.
    WriteOemStatusLog(line);
}

void Diagnostics::WriteOemStatusLog(std::string_view text) {
    const std::string path = LogPath(LogFile::OemStatus);
    if (path.empty()) return;
    const platform::LocalTime t = platform::StampTime(clock_);
    std::string line = Format("%02d/%02d/%02d %02d:%02d  ", t.month, t.day, t.year, t.hour, t.minute);
    line += OneLogLine(CutText(text));
    (void)Append(LogFile::OemStatus, path, line);  // a lost line is told on standard error
}

}  // namespace core
