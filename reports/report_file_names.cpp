/*
 * Composes the names of report files from a fixed prefix, a filtered track name or serial number,
 * a sequence number and sometimes a time stamp. The per-track names go through one helper that
 * applies the stamping option, while the short site name is made from numbers alone. Nothing is
 * stored here: the caller supplies the sequence and the time, and NextCounter computes the
 * following sequence for it.
 */
#include "reports/report_file_names.h"

#include "core/text/text_helpers.h"
#include "reports/report_text.h"

namespace reports {

namespace {

// The first value that is not used, so the highest counter, 9999, still fits the four digits of
// "%04d".
constexpr int kCounterLimit = 10000;

// Filters the track name itself, so callers pass it as stored. The stamp is added for an option
// value of exactly 1.
std::string Named(const char* prefix, std::string_view trackName, int sequence, const core::OptionsRecord& options,
                  const platform::LocalTime& now) {
    const std::string part = TrackPartOf(trackName);
    if (options.StampFileNames == 1) {
        return Printf("%s %s %04d %s.txt", prefix, part.c_str(), sequence, FileNameStamp(now).c_str());
    }
    return Printf("%s %s %04d.txt", prefix, part.c_str(), sequence);
}

}  // namespace

int NextCounter(int value) {
    // 9998 gives 9999, and 9999 gives 0. Testing before adding also keeps the largest int from
    // overflowing.
    if (value < 0 || value >= kCounterLimit - 1) return 0;
    return value + 1;
}

std::string TrackPartOf(std::string_view trackName) { return core::FileNameTextOf(trackName); }

std::string FileNameStamp(const platform::LocalTime& now) {
    // For 5 March 2024, 14:07:09 this gives "030524 140709".
    return Printf("%02d%02d%02d %02d%02d%02d", now.month, now.day, now.year % 1000, now.hour, now.minute, now.second);
}

std::string T94FileName(const core::OptionsRecord& options, int trackIndex, std::string_view trackName, int sequence,
                        const platform::LocalTime& now) {
    // Tested before the stamping option, so the short name wins when both are set.
    if (options.ShortT94FileNames == 1) return SiteT94FileName(trackIndex, sequence);
    return Named("KVT T94", trackName, sequence, options, now);
}

std::string EdiTextFileName(const core::OptionsRecord& options, std::string_view trackName, int sequence,
                            const platform::LocalTime& now) {
    return Named("KVT TEXT EDI", trackName, sequence, options, now);
}

std::string SpreadsheetFileName(const core::OptionsRecord& options, std::string_view trackName, int sequence,
                                const platform::LocalTime& now) {
    return Named("KVT TEXT", trackName, sequence, options, now);
}

std::string AllTracksFileName(std::string_view allTracksName, int sequence) {
    return Printf("KVT TEXT %s %04d.txt", TrackPartOf(allTracksName).c_str(), sequence);
}

std::string BodyTextFileName(std::string_view trackName, int sequence) {
    return Printf("BODY TEXT %s %04d.txt", TrackPartOf(trackName).c_str(), sequence);
}

std::string SiteT94FileName(int trackIndex, int sequence) {
    // The remainders hold the name to two and three digits: track 7 with sequence 1234 gives
    // "aei07234.txt".
    return Printf("aei%02d%03d.txt", trackIndex % 100, sequence % 1000);
}

std::string FtpCopyName(std::string_view fileName) { return "FTP " + std::string(fileName); }

std::string FtpTestFileName(const platform::LocalTime& now) {
    return Printf("FTP Test Portable %02d-%02d-%04d %02d%02d%02d.txt", now.month, now.day, now.year, now.hour,
                  now.minute, now.second);
}

std::string DwqxTagLogName(std::string_view unitSerialNumber) {
    return Printf("DWQX Tag Log %s.txt", TrackPartOf(unitSerialNumber).c_str());
}

}  // namespace reports
