#pragma once

#include <string>
#include <string_view>

#include "core/records/options_record.h"
#include "platform/clock.h"

// The names of the report files. Every name is a plain file name of the data folder: the track part is the
// track name with everything but digits, letters and blanks removed, so a track name read from a tag
// (which anyone can write) can never steer a file out of the folder.
namespace reports {

// The counters that number messages and files run from 0 to 9999 and then start again at 0 (a damaged
// negative value also starts again at 0).
int NextCounter(int value);

// The track name with only its digits, letters and blanks.
std::string TrackPartOf(std::string_view trackName);

// "%02d%02d%02d %02d%02d%02d": month, day, year modulo 1000, hour, minute, second.
std::string FileNameStamp(const platform::LocalTime& now);

// "KVT T94 %s %04d.txt", with StampFileNames "KVT T94 %s %04d %s.txt"; with ShortT94FileNames
// "aei%02d%03d.txt" of the track index modulo 100 and the sequence modulo 1000 (never stamped).
std::string T94FileName(const core::OptionsRecord& options, int trackIndex, std::string_view trackName, int sequence,
                        const platform::LocalTime& now);
// "KVT TEXT EDI %s %04d.txt", with StampFileNames "KVT TEXT EDI %s %04d %s.txt".
std::string EdiTextFileName(const core::OptionsRecord& options, std::string_view trackName, int sequence,
                            const platform::LocalTime& now);
// "KVT TEXT %s %04d.txt", with StampFileNames "KVT TEXT %s %04d %s.txt".
std::string SpreadsheetFileName(const core::OptionsRecord& options, std::string_view trackName, int sequence,
                                const platform::LocalTime& now);
// "KVT TEXT %s %04d.txt", never stamped: the all-tracks file.
std::string AllTracksFileName(std::string_view allTracksName, int sequence);
// "BODY TEXT %s %04d.txt": the e-mail body file, in the data folder.
std::string BodyTextFileName(std::string_view trackName, int sequence);
// "aei%02d%03d.txt" of the track index modulo 100 and the sequence modulo 1000: the site T94 files.
std::string SiteT94FileName(int trackIndex, int sequence);
// "FTP %s": the copy of a file that an FTP entry sends.
std::string FtpCopyName(std::string_view fileName);
// "FTP Test Portable %02d-%02d-%04d %02d%02d%02d.txt": month, day, year, hour, minute, second.
std::string FtpTestFileName(const platform::LocalTime& now);
// "DWQX Tag Log %s.txt" with the unit serial number (filtered like a track part).
std::string DwqxTagLogName(std::string_view unitSerialNumber);

}  // namespace reports
