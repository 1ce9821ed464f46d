#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/option_file_layout.h"
#include "core/records/rail_vehicle_record.h"
#include "core/records/serial_file_records.h"
#include "core/records/settings_records.h"
#include "core/records/track_records.h"

// The data files as byte images: pure functions that turn the store's records into the exact bytes of a file
// and read such bytes back into records. The data-file code and the dump tool share them.
//
// A reader never trusts the bytes: every count is clamped to its table before use, only whole records are
// stored (a file that ends inside a record leaves that record and all behind it at their previous values),
// and every fault found is described in the report's log lines, which the caller writes to the maintenance
// log. None of them throws or reads outside the bytes given.
namespace core {

inline constexpr std::string_view kOptionFileName = "option.ads";
inline constexpr std::string_view kDorvikOptionFileName = "dorvikoption.ads";
inline constexpr std::string_view kRailCarFileName = "railcar.ads";
inline constexpr std::string_view kYardTrackFileName = "yardtrk.ads";
inline constexpr std::string_view kYardStatusFileName = "yardstatus.ads";
inline constexpr std::string_view kSerialFileName = "serialdata.ads";
inline constexpr std::string_view kSetupImportFileName = "importsetup.ads";  // written by the device
inline constexpr std::string_view kSetupExportFileName = "exportsetup.ads";  // placed by the PC

// The most of each file kind the loads read, so that a file that grows without end costs no more memory
// than a full one: the largest file of this version (every count at its table's size), and room for the
// tail that a newer, longer version's file leaves behind when an older device rewrites it in place.
inline constexpr std::size_t kOlderFileTailRoom = 64 * 1024;
inline constexpr std::size_t kFullOptionFileSize = kOptionFileLayout.size;
inline constexpr std::size_t kFullRailCarFileSize =
    kVersionSize + sizeof(TrackStatusRecord) * kTrackCount + sizeof(std::int32_t) +
    sizeof(RailVehicleRecord) * kRailVehicleCount + sizeof(std::int32_t) + kCommentsPoolSize +
    sizeof(TrackStatusRecord);
inline constexpr std::size_t kFullYardTrackFileSize = kVersionSize + sizeof(std::int32_t) + kYardBlockSize * kYardCount;
inline constexpr std::size_t kFullYardStatusFileSize = kVersionSize + kYardStatusBlockSize * kYardCount;
inline constexpr std::size_t kFullSerialFileSize =
    kVersionSize + sizeof(std::int32_t) + sizeof(SerialFileRecord) * kRailVehicleCount;
static_assert(kFullOptionFileSize == 154290);
static_assert(kFullRailCarFileSize == 1924516);
static_assert(kFullYardTrackFileSize == 1156888);
static_assert(kFullYardStatusFileSize == 416004);
static_assert(kFullSerialFileSize == 2080008);

inline constexpr std::size_t kOptionFileLargest = kFullOptionFileSize + kOlderFileTailRoom;
inline constexpr std::size_t kRailCarFileLargest = kFullRailCarFileSize + kOlderFileTailRoom;
inline constexpr std::size_t kYardTrackFileLargest = kFullYardTrackFileSize + kOlderFileTailRoom;
inline constexpr std::size_t kYardStatusFileLargest = kFullYardStatusFileSize + kOlderFileTailRoom;
inline constexpr std::size_t kSerialFileLargest = kFullSerialFileSize + kOlderFileTailRoom;
// The PC writes its file whole; what follows the last tag is read only to be counted.
inline constexpr std::size_t kSetupExchangeFileLargest = kSetupExchangeFileSize + kOlderFileTailRoom;

// What a reader found.
struct FileReadReport {
    bool hasVersion = false;
    std::int32_t version = 0;
    // The version was accepted and reading began (records may have been stored).
    bool read = false;
    // The file ended before its last part; what lay behind the cut kept its previous values.
    bool truncated = false;
    // Bytes behind the last part (an old tail; harmless, never read).
    std::size_t extraBytes = 0;
    // The lines for the maintenance log: the system's own version texts and one clear line per fault.
    std::vector<std::string> logLines;
};

// ---- "option.ads" ----

// The records a settings file is made of: the settings blocks and the track tables' tracks, spots and All
// Tracks setup.
struct OptionFileTables {
    SettingsImage& settings;
    std::span<TrackRecord, kTrackCount> tracks;
    std::span<SpotCodeRecord, kTrackCount> spots;
    TrackRecord& allTracks;
};
struct ConstOptionFileTables {
    const SettingsImage& settings;
    std::span<const TrackRecord, kTrackCount> tracks;
    std::span<const SpotCodeRecord, kTrackCount> spots;
    const TrackRecord& allTracks;
};

// The 154290-byte image of version 44. Each builder also comes in a form that builds into a buffer it empties
// first, so that a buffer kept from an earlier image is filled again without a new allocation.
std::string BuildOptionFileImage(const ConstOptionFileTables& tables);
void BuildOptionFileImage(const ConstOptionFileTables& tables, std::string& bytes);

// Reads a settings file of version 0 to 44 over the tables (which hold the defaults), converting the blocks
// of older versions: version 10 and older hold one 150-byte FTP setup, which becomes FTP setup 1 (enabled
// when it names a server or an address; the other three are left as they are); version 42 and older hold
// the 580-byte e-mail block (the default subject becomes empty); version 7 and older have no All Tracks
// setup. The saved network identity is skipped. A newer version or a damaged version field reads nothing.
// The fix-ups after reading are the caller's. fileName names the file in the fault lines.
FileReadReport ReadOptionFileImage(std::string_view bytes, const OptionFileTables& tables,
                                   std::string_view fileName = kOptionFileName);

// ---- "railcar.ads" ----

// N: one more than the highest index of a vehicle in use, 0 when none.
int RailCarFileVehicleCount(std::span<const RailVehicleRecord, kRailVehicleCount> vehicles);
// L: one more than the offset of the last pool byte that is not free (0xFF), 0 when the pool is empty.
int CommentsPoolFileLength(std::span<const std::uint8_t, kCommentsPoolSize> pool);

std::string BuildRailCarImage(std::span<const TrackStatusRecord, kTrackCount> statuses,
                              std::span<const RailVehicleRecord, kRailVehicleCount> vehicles,
                              std::span<const std::uint8_t, kCommentsPoolSize> pool,
                              const TrackStatusRecord& allTracksStatus);
void BuildRailCarImage(std::span<const TrackStatusRecord, kTrackCount> statuses,
                       std::span<const RailVehicleRecord, kRailVehicleCount> vehicles,
                       std::span<const std::uint8_t, kCommentsPoolSize> pool, const TrackStatusRecord& allTracksStatus,
                       std::string& bytes);

struct RailCarReadReport : FileReadReport {
    int fileVehicleCount = 0;    // N as the file gives it
    int vehiclesRead = 0;        // whole records stored, 0 to 2000
    int fileCommentsLength = 0;  // L as the file gives it
    int commentsLength = 0;      // L clamped to the pool (the pool's used length)
};

// Reads a vehicle file of version 7 (any other version reads nothing) into the tables, which the caller has
// emptied. N is clamped to 2000 and L to 50000; the parts behind a clamped count are looked for where the
// file's count puts them.
RailCarReadReport ReadRailCarImage(std::string_view bytes, std::span<TrackStatusRecord, kTrackCount> statuses,
                                   std::span<RailVehicleRecord, kRailVehicleCount> vehicles,
                                   std::span<std::uint8_t, kCommentsPoolSize> pool, TrackStatusRecord& allTracksStatus);

// ---- "yardtrk.ads" and "yardstatus.ads" ----

using YardTracksOf = std::function<std::span<TrackRecord, kTrackCount>(int yard)>;
using ConstYardTracksOf = std::function<std::span<const TrackRecord, kTrackCount>(int yard)>;
using YardStatusesOf = std::function<std::span<TrackStatusRecord, kTrackCount>(int yard)>;
using ConstYardStatusesOf = std::function<std::span<const TrackStatusRecord, kTrackCount>(int yard)>;

// yardCount (clamped to 0-40) yard blocks: each yard record followed by its 100 tracks.
std::string BuildYardTrackImage(int yardCount, std::span<const YardRecord, kYardCount> yards,
                                const ConstYardTracksOf& tracksOf);
void BuildYardTrackImage(int yardCount, std::span<const YardRecord, kYardCount> yards,
                         const ConstYardTracksOf& tracksOf, std::string& bytes);
// yardCount (clamped to 0-40) blocks of 100 statuses; the file has no count of its own.
std::string BuildYardStatusImage(int yardCount, const ConstYardStatusesOf& statusesOf);
void BuildYardStatusImage(int yardCount, const ConstYardStatusesOf& statusesOf, std::string& bytes);

struct YardReadReport : FileReadReport {
    int fileYardCount = 0;  // N as the file gives it
    int yardCount = 0;      // N clamped to 0-40
    int yardsRead = 0;      // whole yard blocks stored
};

// Reads a yard file of version 0 (above 0: "Trying to read newer version of yardtrk.ads").
YardReadReport ReadYardTrackImage(std::string_view bytes, std::span<YardRecord, kYardCount> yards,
                                  const YardTracksOf& tracksOf);

// Reads the statuses of the first yardCount yards. The status file's size tells how many yard blocks it
// holds: a file written with another yard count than "yardtrk.ads" (the pair was not saved together) is
// reported, and only the yards both files hold get statuses; the others keep theirs.
YardReadReport ReadYardStatusImage(std::string_view bytes, int yardCount, const YardStatusesOf& statusesOf);

// ---- "serialdata.ads" ----

std::string BuildSerialImage(int count, std::span<const SerialFileRecord, kRailVehicleCount> records);
void BuildSerialImage(int count, std::span<const SerialFileRecord, kRailVehicleCount> records, std::string& bytes);

struct SerialReadReport : FileReadReport {
    int fileCount = 0;
    int count = 0;  // clamped to 0-2000
    int recordsRead = 0;
};

// Reads a serial file of version 1 (any other version reads nothing) into the emptied table.
SerialReadReport ReadSerialImage(std::string_view bytes, std::span<SerialFileRecord, kRailVehicleCount> records);

// ---- the setup exchange file ("importsetup.ads" / "exportsetup.ads") ----

// The 152539-byte image: version 44, then each block followed by its tag. FTP setup 1 is the first of the
// four setups.
std::string BuildSetupExchangeImage(const ConstOptionFileTables& tables);

struct ExchangeCheck {
    // 0 = the whole file is sound, 4 = refused.
    int result = 4;
    std::int32_t version = 0;
    bool hasVersion = false;
    // Sections (block and tag) found intact from the start, 0 to 11.
    int intactSections = 0;
    std::vector<std::string> logLines;
};

// Checks a PC's file before anything is taken from it: the version must be 44 (a newer one gives "Trying to
// read newer version of option.ads", any other "Trying to read older version of option.ads"), every tag must
// stand in its place ("Error in exportsetup.ads setup file - " and the first tag that does not, the one a
// short file does not reach included). Bytes after the last tag are not read; a sound file with them is
// still sound, with one line saying how many there are. fileSize: the size of the whole file when `bytes` is
// only its beginning (a file longer than kSetupExchangeFileLargest is never read whole).
ExchangeCheck CheckSetupExchangeImage(std::string_view bytes, std::optional<std::uint64_t> fileSize = std::nullopt);

// Copies the first `sections` sections (as CheckSetupExchangeImage counted them intact) into the tables; the
// network identity section is never copied. FTP setup 1 goes to the first FTP setup.
void CopySetupExchangeSections(std::string_view bytes, int sections, const OptionFileTables& tables);

}  // namespace core
