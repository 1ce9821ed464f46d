/*
 * Turns the program's tables into byte images of its data files and back, copying records as they
 * lie in memory. The builders append through ImageWriter, and the order of those appends is the
 * file format, so a reader has to ask for the same parts in the same order. The readers check the
 * version before they touch a table, then fill the caller's tables in place through ImageReader,
 * which keeps the position and notes problems in a report. The setup exchange file is handled in
 * two steps instead: one call checks it, another copies its sections.
 */
#include "core/store/data_file_images.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace core {

namespace {

// The values go to snprintf as plain variadic arguments, so each must match its conversion: a
// std::string goes in as c_str(), a string view as an int size and a pointer for "%.*s". Text
// beyond 399 characters is cut.
std::string Format(const char* format, auto... values) {
    char line[400];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// Appends records as their memory images to a buffer, which it empties first (keeping its capacity, so that
// an image built again into the same buffer allocates nothing).
class ImageWriter {
  public:
    // `expected` only sets the capacity; a wrong figure may cost an allocation but does not change
    // the image. The buffer belongs to the caller and must outlive the writer.
    ImageWriter(std::string& bytes, std::size_t expected) : bytes_(bytes) {
        bytes_.clear();
        bytes_.reserve(expected);
    }

    template <typename T>
    void Append(const T& record) {
        // The object's bytes go to the file unchanged, so a type has to be declared a file record
        // before it compiles here.
        static_assert(kIsFileRecord<T>);
        bytes_.append(reinterpret_cast<const char*>(&record), sizeof(T));
    }
    template <typename T>
    void AppendAll(std::span<const T> records) {
        // Callers build the std::span<const T> themselves because T is not deduced through a
        // conversion from an array or another kind of span.
        static_assert(kIsFileRecord<T>);
        bytes_.append(reinterpret_cast<const char*>(records.data()), records.size_bytes());
    }
    void AppendBytes(std::string_view bytes) { bytes_.append(bytes); }

  private:
    std::string& bytes_;
};

// What an older version than the current one is to a file.
enum class OlderVersions {
    Known,     // the file had older versions, which are not read any more
    NotValid,  // the file never had another version
};

// Reads records from a file image. Only whole records are stored; the first read that does not find all
// it asks for marks the report truncated (one line naming the part that was cut), and every read after it
// finds nothing.
class ImageReader {
  public:
    ImageReader(std::string_view bytes, std::string_view fileName, FileReadReport& report)
        : bytes_(bytes), fileName_(fileName), report_(report) {}

    // Cannot wrap below zero: each move of pos_ is checked against what is left, and a cut puts it
    // exactly at the end.
    std::size_t Left() const { return bytes_.size() - pos_; }

    // Up to `count` whole records; the number stored.
    template <typename T>
    int Records(T* dest, int count, const char* what) {
        static_assert(kIsFileRecord<T>);
        if (count <= 0) return 0;
        // With 250 bytes left, records of 100 bytes and a count of 5, two records are stored and
        // Cut then gives up the last 50 bytes.
        const std::size_t whole = Left() / sizeof(T);
        const int n = whole < static_cast<std::size_t>(count) ? static_cast<int>(whole) : count;
        if (n > 0) std::memcpy(static_cast<void*>(dest), bytes_.data() + pos_, sizeof(T) * static_cast<std::size_t>(n));
        pos_ += sizeof(T) * static_cast<std::size_t>(n);
        if (n < count) Cut(what);
        return n;
    }
    template <typename T>
    bool Record(T& dest, const char* what) {
        return Records(&dest, 1, what) == 1;
    }
    // All n bytes or none.
    bool Whole(void* dest, std::size_t n, const char* what) {
        // For a block that makes no sense in part: on a short file `dest` is left untouched,
        // whereas Records and Bytes store what they can.
        if (Left() < n) {
            Cut(what);
            return false;
        }
        std::memcpy(dest, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // Up to n bytes (a byte is a whole record of a byte area); the number stored.
    std::size_t Bytes(std::uint8_t* dest, std::size_t n, const char* what) {
        const std::size_t got = std::min(n, Left());
        if (got > 0) std::memcpy(dest, bytes_.data() + pos_, got);
        pos_ += got;
        if (got < n) Cut(what);
        return got;
    }
    bool Skip(std::uint64_t n, const char* what) {
        // Compared in 64 bits before the cast, so a huge length taken from a file's count is
        // refused, not shortened.
        if (Left() < n) {
            Cut(what);
            return false;
        }
        pos_ += static_cast<std::size_t>(n);
        return true;
    }

    // The version at the start; false (with a line) when the file is too short to hold it.
    bool Version(std::int32_t& version) {
        if (Left() < kVersionSize) {
            report_.logLines.push_back(
                Format("%.*s: the file is too short to hold its version (%zu bytes); nothing read",
                       static_cast<int>(fileName_.size()), fileName_.data(), bytes_.size()));
            // With the position at the end, a caller that reads on regardless finds nothing.
            pos_ = bytes_.size();
            return false;
        }
        // Reads from the start whatever the position is and then sets it, so this has to come
        // before any other read.
        std::memcpy(&version, bytes_.data(), kVersionSize);
        pos_ = kVersionSize;
        // Recorded before the number is judged, so the report also shows the version of a file
        // that is then refused.
        report_.hasVersion = true;
        report_.version = version;
        return true;
    }

    // The version at the start, accepted only when it is `current`: a newer one is "Trying to read newer
    // version of <file>", an older one "Trying to read older version of <file>" or, for a file that has
    // never had another version, "<file>: the version N is not valid; nothing read". False when the file
    // is not to be read.
    bool CurrentVersion(std::int32_t current, OlderVersions older) {
        std::int32_t version = 0;
        if (!Version(version)) return false;
        const int nameSize = static_cast<int>(fileName_.size());
        if (version > current) {
            Line(Format("Trying to read newer version of %.*s", nameSize, fileName_.data()));
            return false;
        }
        if (version < current) {
            Line(older == OlderVersions::Known
                     ? Format("Trying to read older version of %.*s", nameSize, fileName_.data())
                     : Format("%.*s: the version %d is not valid; nothing read", nameSize, fileName_.data(), version));
            return false;
        }
        return true;
    }

    void Line(const std::string& line) { report_.logLines.push_back(line); }
    std::string Name() const { return std::string(fileName_); }

  private:
    void Cut(const char* what) {
        // Leftover bytes are given up on purpose. Otherwise a smaller part asked for next could
        // still fit in them and be filled from the wrong place in the file.
        pos_ = bytes_.size();
        // Reads that fail after the first cut are only its consequence, so they add no lines.
        if (report_.truncated) return;
        report_.truncated = true;
        report_.logLines.push_back(
            Format("%.*s: the file ends inside the %s (%zu bytes); the rest keeps its previous values",
                   static_cast<int>(fileName_.size()), fileName_.data(), what, bytes_.size()));
    }

    // Views and a reference: the file's bytes, its name and the report belong to the caller and
    // must outlive the reader.
    std::string_view bytes_;
    std::string_view fileName_;
    FileReadReport& report_;
    std::size_t pos_ = 0;
};

// With a limit of 100, a count of -3 becomes 0 and 120 becomes 100, each with a log line, while 40
// passes silently. The position does not move, so a caller with more parts to read must skip the
// surplus records itself.
int ClampCount(ImageReader& in, std::int32_t count, int limit, const char* what) {
    const int clamped = count < 0 ? 0 : (count > limit ? limit : count);
    if (clamped != count) in.Line(Format("%s: %s %d clamped to %d", in.Name().c_str(), what, count, clamped));
    return clamped;
}

// Each copy takes the size of the new field, so the old field must be at least as long. `enabled`
// is worked out, not copied: 1 when the server name or the IP address holds any text, otherwise 0.
void ConvertOldFtpSetup(const OldFtpSetupBlock& old, FtpSetupRecord& ftp) {
    std::memcpy(ftp.serverName, old.serverName, sizeof ftp.serverName);
    std::memcpy(ftp.ipAddress, old.ipAddress, sizeof ftp.ipAddress);
    std::memcpy(ftp.port, old.port, sizeof ftp.port);
    std::memcpy(ftp.path, old.path, sizeof ftp.path);
    std::memcpy(ftp.userName, old.userName, sizeof ftp.userName);
    std::memcpy(ftp.password, old.password, sizeof ftp.password);
    ftp.enabled = (!TextOf(ftp.serverName).empty() || !TextOf(ftp.ipAddress).empty()) ? 1 : 0;
}

}  // namespace

// ---- "option.ads" ----

std::string BuildOptionFileImage(const ConstOptionFileTables& tables) {
    std::string bytes;
    BuildOptionFileImage(tables, bytes);
    return bytes;
}

// ReadOptionFileImage walks these parts in the same order. A part added, moved or resized here
// needs the same change there and in the layout, under a new version number if existing files are
// still to be read.
void BuildOptionFileImage(const ConstOptionFileTables& tables, std::string& bytes) {
    const SettingsImage& s = tables.settings;
    ImageWriter out(bytes, kOptionFileLayout.size);
    out.Append(kOptionFileVersion);
    out.Append(s.setup);
    out.Append(s.users);
    out.AppendAll(std::span<const TrackRecord>(tables.tracks));
    out.AppendAll(std::span<const FtpSetupRecord>(s.ftp));
    out.Append(s.email);
    out.Append(s.contact);
    out.Append(s.host);
    out.AppendAll(std::span<const SpotCodeRecord>(tables.spots));
    out.Append(s.barcodeSetup);
    out.AppendAll(std::span<const BarcodeTextRecord>(s.barcodeTexts));
    // Written to hold its place in the file; reading passes over these bytes.
    out.Append(s.networkIdentity);
    // Written as one record but read back as two arrays, so the record must hold its entries first
    // and its orders directly after them.
    out.Append(s.reportColumns);
    out.Append(tables.allTracks);
    out.Append(s.bluetooth);
    out.Append(s.network);
}

// Takes versions from 0 up to the current one, unlike the other readers here, which accept a
// single version. Most results of the single reads can be ignored because a cut makes the later
// ones find nothing, so the parts not reached keep the caller's values.
FileReadReport ReadOptionFileImage(std::string_view bytes, const OptionFileTables& tables, std::string_view fileName) {
    FileReadReport report;
    ImageReader in(bytes, fileName, report);
    std::int32_t version = 0;
    if (!in.Version(version)) return report;
    if (version > kOptionFileVersion) {
        in.Line("Trying to read newer version of option.ads");
        return report;
    }
    if (version < 0) {
        in.Line(Format("%s: the version %d is not valid; nothing read", in.Name().c_str(), version));
        return report;
    }
    // From here on the tables may change. A file that is cut later still counts as read;
    // `truncated` tells the two cases apart.
    report.read = true;

    const OptionFileLayout layout = OptionFileLayoutOf(version);
    SettingsImage& s = tables.settings;
    in.Record(s.setup, "setup record");
    in.Record(s.users, "users record");
    in.Records(tables.tracks.data(), kTrackCount, "track records");
    if (layout.oldFtp) {
        OldFtpSetupBlock old;
        // Only a complete old block is converted, and it fills the first FTP setup alone; the
        // others keep what they held.
        if (in.Record(old, "FTP setup")) ConvertOldFtpSetup(old, s.ftp[0]);
    } else {
        in.Records(s.ftp, kFtpSetupCount, "FTP setups");
    }
    if (layout.oldEmail) {
        // The old block goes into a local buffer first, so a file that ends inside it leaves the
        // current e-mail setup as it was.
        std::uint8_t block[kOldEmailBlockSize];
        if (in.Whole(block, sizeof block, "e-mail setup")) {
            // Only the leading part of the old block carries over to the current record; the
            // default subject is cleared, not taken from the file.
            std::memcpy(static_cast<void*>(&s.email), block, kOldEmailKeptSize);
            std::memset(s.email.defaultSubject, 0, sizeof s.email.defaultSubject);
        }
    } else {
        in.Record(s.email, "e-mail setup");
    }
    in.Record(s.contact, "contact information");
    in.Record(s.host, "host setup");
    in.Records(tables.spots.data(), kTrackCount, "spot records");
    in.Record(s.barcodeSetup, "barcode setup");
    in.Records(s.barcodeTexts, kBarcodeTextCount, "barcode texts");
    // The saved network identity is stale by the next start: the host link fills it afresh.
    in.Skip(sizeof(DeviceNetworkIdentity), "network identity");
    in.Records(s.reportColumns.entries, kReportColumnCount, "report columns");
    in.Records(s.reportColumns.orders, kReportColumnCount, "report column order");
    // In a layout without this record the Bluetooth setup comes next, and reading it anyway would
    // shift every later part.
    if (layout.hasAllTracks) in.Record(tables.allTracks, "All Tracks setup");
    in.Record(s.bluetooth, "Bluetooth tag setup");
    in.Record(s.network, "network tag setup");
    // Zero after a cut too, since the position is then at the end; a value above zero means the
    // file is longer than its layout.
    report.extraBytes = in.Left();
    return report;
}

// ---- "railcar.ads" ----

int RailCarFileVehicleCount(std::span<const RailVehicleRecord, kRailVehicleCount> vehicles) {
    // Searched from the back because vehicles keep their slot numbers in the file: with only slots
    // 0 and 4 in use the count is 5, and the free slots between are written as well.
    for (int i = kRailVehicleCount - 1; i >= 0; --i) {
        if (vehicles[static_cast<std::size_t>(i)].inUse == 1) return i + 1;
    }
    return 0;
}

// The length runs up to the last byte that is not free. Free bytes before it are included, so each
// comment byte keeps its offset in the pool; a pool with nothing but free bytes gives 0.
int CommentsPoolFileLength(std::span<const std::uint8_t, kCommentsPoolSize> pool) {
    // Every save asks, and the pool is mostly free: free stretches are skipped a block at a time.
    static constexpr std::size_t kBlock = 64;
    static const std::array<std::uint8_t, kBlock> kFreeBlock = [] {
        std::array<std::uint8_t, kBlock> block;
        block.fill(kFreeCommentByte);
        return block;
    }();
    // For a 200-byte pool whose last used byte is at index 69, the block steps go from 200 to 136
    // to 72, and the byte steps then end at 70.
    std::size_t end = pool.size();
    while (end >= kBlock && std::memcmp(pool.data() + end - kBlock, kFreeBlock.data(), kBlock) == 0) end -= kBlock;
    while (end > 0 && pool[end - 1] == kFreeCommentByte) --end;
    return static_cast<int>(end);
}

std::string BuildRailCarImage(std::span<const TrackStatusRecord, kTrackCount> statuses,
                              std::span<const RailVehicleRecord, kRailVehicleCount> vehicles,
                              std::span<const std::uint8_t, kCommentsPoolSize> pool,
                              const TrackStatusRecord& allTracksStatus) {
    std::string bytes;
    BuildRailCarImage(statuses, vehicles, pool, allTracksStatus, bytes);
    return bytes;
}

void BuildRailCarImage(std::span<const TrackStatusRecord, kTrackCount> statuses,
                       std::span<const RailVehicleRecord, kRailVehicleCount> vehicles,
                       std::span<const std::uint8_t, kCommentsPoolSize> pool, const TrackStatusRecord& allTracksStatus,
                       std::string& bytes) {
    // The type is part of the format: Append writes as many bytes as the variable has, so another
    // integer type for either count would change the file.
    const std::int32_t n = RailCarFileVehicleCount(vehicles);
    const std::int32_t l = CommentsPoolFileLength(pool);
    // The three version-sized parts are the version and the two counts; the extra track status is
    // the one for All Tracks at the end.
    ImageWriter out(bytes, kVersionSize * 3 + sizeof(TrackStatusRecord) * (kTrackCount + 1) +
                               sizeof(RailVehicleRecord) * static_cast<std::size_t>(n) + static_cast<std::size_t>(l));
    out.Append(kRailCarFileVersion);
    out.AppendAll(std::span<const TrackStatusRecord>(statuses));
    out.Append(n);
    out.AppendAll(std::span<const RailVehicleRecord>(vehicles.first(static_cast<std::size_t>(n))));
    out.Append(l);
    out.AppendBytes(std::string_view(reinterpret_cast<const char*>(pool.data()), static_cast<std::size_t>(l)));
    out.Append(allTracksStatus);
}

// Only what the file holds is stored. Vehicle slots and pool bytes beyond that keep their earlier
// contents, so a caller that wants them empty must clear the tables beforehand.
RailCarReadReport ReadRailCarImage(std::string_view bytes, std::span<TrackStatusRecord, kTrackCount> statuses,
                                   std::span<RailVehicleRecord, kRailVehicleCount> vehicles,
                                   std::span<std::uint8_t, kCommentsPoolSize> pool,
                                   TrackStatusRecord& allTracksStatus) {
    RailCarReadReport report;
    ImageReader in(bytes, kRailCarFileName, report);
    if (!in.CurrentVersion(kRailCarFileVersion, OlderVersions::Known)) return report;
    report.read = true;

    in.Records(statuses.data(), kTrackCount, "track statuses");
    std::int32_t n = 0;
    if (!in.Record(n, "vehicle count")) return report;
    // The report keeps the count as the file states it, beside the number actually read.
    report.fileVehicleCount = n;
    const int vehicleCount = ClampCount(in, n, kRailVehicleCount, "vehicle count");
    report.vehiclesRead = in.Records(vehicles.data(), vehicleCount, "vehicle records");
    // Surplus records have to be passed over or the comments length would be read from the middle
    // of a vehicle. If the table held 100 and the file announced 103, three records are skipped; a
    // negative count was clamped to 0 and skips nothing.
    if (n > vehicleCount) {
        in.Skip(static_cast<std::uint64_t>(n - vehicleCount) * sizeof(RailVehicleRecord), "vehicle records");
    }

    std::int32_t l = 0;
    if (!in.Record(l, "comments length")) return report;
    report.fileCommentsLength = l;
    report.commentsLength = ClampCount(in, l, kCommentsPoolSize, "comments length");
    // In a cut file fewer bytes than commentsLength may arrive; the report then has `truncated`
    // set.
    in.Bytes(pool.data(), static_cast<std::size_t>(report.commentsLength), "comments");
    // Keeps the All Tracks status, which follows the comments, at its right place.
    if (l > report.commentsLength) in.Skip(static_cast<std::uint64_t>(l - report.commentsLength), "comments");

    in.Record(allTracksStatus, "All Tracks status");
    report.extraBytes = in.Left();
    return report;
}

// ---- yard files ----

std::string BuildYardTrackImage(int yardCount, std::span<const YardRecord, kYardCount> yards,
                                const ConstYardTracksOf& tracksOf) {
    std::string bytes;
    BuildYardTrackImage(yardCount, yards, tracksOf, bytes);
    return bytes;
}

// Each yard is one block: its record, then its tracks. The reader depends on this interleaving,
// and yards past the clamped count are not written.
void BuildYardTrackImage(int yardCount, std::span<const YardRecord, kYardCount> yards,
                         const ConstYardTracksOf& tracksOf, std::string& bytes) {
    const std::int32_t n = std::clamp(yardCount, 0, kYardCount);
    ImageWriter out(bytes, kVersionSize * 2 + kYardBlockSize * static_cast<std::size_t>(n));
    out.Append(kYardFileVersion);
    out.Append(n);
    for (int y = 0; y < n; ++y) {
        out.Append(yards[static_cast<std::size_t>(y)]);
        out.AppendAll(std::span<const TrackRecord>(tracksOf(y)));
    }
}

std::string BuildYardStatusImage(int yardCount, const ConstYardStatusesOf& statusesOf) {
    std::string bytes;
    BuildYardStatusImage(yardCount, statusesOf, bytes);
    return bytes;
}

// No yard count is stored here, so ReadYardStatusImage has to be given the number from the yard
// track file.
void BuildYardStatusImage(int yardCount, const ConstYardStatusesOf& statusesOf, std::string& bytes) {
    const int n = std::clamp(yardCount, 0, kYardCount);
    ImageWriter out(bytes, kVersionSize + kYardStatusBlockSize * static_cast<std::size_t>(n));
    out.Append(kYardFileVersion);
    for (int y = 0; y < n; ++y) out.AppendAll(std::span<const TrackStatusRecord>(statusesOf(y)));
}

YardReadReport ReadYardTrackImage(std::string_view bytes, std::span<YardRecord, kYardCount> yards,
                                  const YardTracksOf& tracksOf) {
    YardReadReport report;
    ImageReader in(bytes, kYardTrackFileName, report);
    if (!in.CurrentVersion(kYardFileVersion, OlderVersions::NotValid)) return report;
    report.read = true;

    std::int32_t n = 0;
    if (!in.Record(n, "yard count")) return report;
    report.fileYardCount = n;
    report.yardCount = ClampCount(in, n, kYardCount, "yard count");
    for (int y = 0; y < report.yardCount; ++y) {
        if (!in.Record(yards[static_cast<std::size_t>(y)], "yard records")) break;
        // A yard counts as read only with its record and all its tracks. If the file ends inside
        // the third yard's tracks, yardsRead stays 2, although that yard's record and its first
        // whole tracks have already been stored.
        if (in.Records(tracksOf(y).data(), kTrackCount, "yard tracks") < kTrackCount) break;
        ++report.yardsRead;
    }
    // Yards beyond kYardCount are not skipped, as nothing follows them; their bytes are counted
    // here.
    report.extraBytes = in.Left();
    return report;
}

// Read the yard track file first: its yard count is what `yardCount` stands for here, and the log
// line below names that file.
YardReadReport ReadYardStatusImage(std::string_view bytes, int yardCount, const YardStatusesOf& statusesOf) {
    YardReadReport report;
    ImageReader in(bytes, kYardStatusFileName, report);
    if (!in.CurrentVersion(kYardFileVersion, OlderVersions::NotValid)) return report;
    report.read = true;

    const int wanted = std::clamp(yardCount, 0, kYardCount);
    // The file states no count of its own, so the report shows the number expected.
    report.fileYardCount = wanted;
    const std::size_t body = in.Left();
    const std::size_t blocks = body / kYardStatusBlockSize;
    // A mismatch is only logged. With 3 yards wanted and two and a half blocks present, two yards
    // are read in full and the third gets the whole records that remain; with four blocks present,
    // the last one ends up in extraBytes.
    if (blocks != static_cast<std::size_t>(wanted) || body % kYardStatusBlockSize != 0) {
        in.Line(
            Format("yardstatus.ads: the file holds %zu bytes of yard statuses, yardtrk.ads has %d yards (%zu "
                   "bytes); the yards beyond the shorter file keep empty statuses",
                   body, wanted, kYardStatusBlockSize * static_cast<std::size_t>(wanted)));
    }
    report.yardCount = wanted;
    for (int y = 0; y < wanted; ++y) {
        if (in.Records(statusesOf(y).data(), kTrackCount, "yard statuses") < kTrackCount) break;
        ++report.yardsRead;
    }
    report.extraBytes = in.Left();
    return report;
}

// ---- "serialdata.ads" ----

std::string BuildSerialImage(int count, std::span<const SerialFileRecord, kRailVehicleCount> records) {
    std::string bytes;
    BuildSerialImage(count, records, bytes);
    return bytes;
}

void BuildSerialImage(int count, std::span<const SerialFileRecord, kRailVehicleCount> records, std::string& bytes) {
    // Keeps first() below within the table and turns a negative count into an empty file.
    const std::int32_t n = std::clamp(count, 0, kRailVehicleCount);
    ImageWriter out(bytes, kVersionSize * 2 + sizeof(SerialFileRecord) * static_cast<std::size_t>(n));
    out.Append(kSerialFileVersion);
    out.Append(n);
    out.AppendAll(std::span<const SerialFileRecord>(records.first(static_cast<std::size_t>(n))));
}

SerialReadReport ReadSerialImage(std::string_view bytes, std::span<SerialFileRecord, kRailVehicleCount> records) {
    SerialReadReport report;
    ImageReader in(bytes, kSerialFileName, report);
    if (!in.CurrentVersion(kSerialFileVersion, OlderVersions::Known)) return report;
    report.read = true;

    std::int32_t n = 0;
    if (!in.Record(n, "record count")) return report;
    report.fileCount = n;
    report.count = ClampCount(in, n, kRailVehicleCount, "record count");
    report.recordsRead = in.Records(records.data(), report.count, "serial number records");
    // Nothing is read after these records; the skip makes extraBytes cover only what lies beyond
    // the records the file announces.
    if (n > report.count)
        in.Skip(static_cast<std::uint64_t>(n - report.count) * sizeof(SerialFileRecord), "serial number records");
    report.extraBytes = in.Left();
    return report;
}

// ---- the setup exchange file ----

namespace {

// The record a block is made of, in the const or the writable tables.
template <typename Tables>
auto ExchangeRecordOf(const Tables& tables, ExchangeBlock block) {
    // The constness of the settings behind the tables decides the pointer type, so one switch
    // serves both building, with const void*, and copying, with void*.
    auto& s = tables.settings;
    using Pointer = std::conditional_t<std::is_const_v<std::remove_reference_t<decltype(s)>>, const void*, void*>;
    // A block without a case would stay null. CopySetupExchangeSections passes over null but
    // BuildSetupExchangeImage does not check, so a new block needs its case here.
    Pointer record = nullptr;
    switch (block) {
        case ExchangeBlock::Setup:
            record = &s.setup;
            break;
        case ExchangeBlock::Users:
            record = &s.users;
            break;
        case ExchangeBlock::Tracks:
            record = tables.tracks.data();
            break;
        case ExchangeBlock::Ftp1:
            // Only the first FTP setup travels in the exchange file.
            record = &s.ftp[0];
            break;
        case ExchangeBlock::Email:
            record = &s.email;
            break;
        case ExchangeBlock::Contact:
            record = &s.contact;
            break;
        case ExchangeBlock::Host:
            record = &s.host;
            break;
        case ExchangeBlock::Spots:
            record = tables.spots.data();
            break;
        case ExchangeBlock::BarcodeSetup:
            record = &s.barcodeSetup;
            break;
        case ExchangeBlock::BarcodeTexts:
            record = s.barcodeTexts;
            break;
        case ExchangeBlock::NetworkIdentity:
            record = &s.networkIdentity;
            break;
    }
    return record;
}

const void* ExchangeBlockOf(const ConstOptionFileTables& tables, ExchangeBlock block) {
    return ExchangeRecordOf(tables, block);
}

// The record a block is copied into; null for the network identity, which is never taken from a file.
void* ExchangeTargetOf(const OptionFileTables& tables, ExchangeBlock block) {
    // Taking this decision here lets the copy loop treat the identity like any other section that
    // has no target.
    return block == ExchangeBlock::NetworkIdentity ? nullptr : ExchangeRecordOf(tables, block);
}

constexpr std::string_view kExchangeErrorText = "Error in exportsetup.ads setup file - ";

}  // namespace

// Each section is its record followed by its tag. section.size must match the record it stands
// for, as that many bytes are read from the record's address.
std::string BuildSetupExchangeImage(const ConstOptionFileTables& tables) {
    std::string bytes;
    ImageWriter out(bytes, kSetupExchangeFileSize);
    out.Append(kSetupExchangeVersion);
    for (const ExchangeSection& section : kExchangeSections) {
        out.AppendBytes(
            std::string_view(static_cast<const char*>(ExchangeBlockOf(tables, section.block)), section.size));
        out.AppendBytes(section.tag);
    }
    return bytes;
}

// `bytes` may be just the beginning of the file; `fileSize` then gives its real length, which is
// used for the surplus message alone. Each early return leaves `result` at its initial value.
ExchangeCheck CheckSetupExchangeImage(std::string_view bytes, std::optional<std::uint64_t> fileSize) {
    ExchangeCheck check;
    if (bytes.size() < kVersionSize) {
        check.logLines.push_back(std::string(kExchangeErrorText) + std::string(kExchangeSections[0].tag));
        return check;
    }
    std::memcpy(&check.version, bytes.data(), kVersionSize);
    check.hasVersion = true;
    if (check.version > kSetupExchangeVersion) {
        check.logLines.push_back("Trying to read newer version of option.ads");
        return check;
    }
    if (check.version != kSetupExchangeVersion) {
        check.logLines.push_back("Trying to read older version of option.ads");
        return check;
    }
    for (int i = 0; i < kExchangeSectionCount; ++i) {
        const ExchangeSection& section = kExchangeSections[i];
        const std::size_t tagAt = ExchangeSectionOffset(i) + section.size;
        // The length test comes first so that substr starts inside the text; it throws for a start
        // beyond the end. A tag found in its place also shows that the sections before it have the
        // expected length.
        if (tagAt + kSectionTagSize > bytes.size() || bytes.substr(tagAt, kSectionTagSize) != section.tag) {
            check.logLines.push_back(std::string(kExchangeErrorText) + std::string(section.tag));
            return check;
        }
        // Counts the leading sections that passed: a wrong tag at index 4 leaves 4, standing for
        // sections 0 to 3.
        check.intactSections = i + 1;
    }
    // A PC tool may pad the file or end it with a line end; nothing past the last tag belongs to the setup.
    const std::uint64_t size = fileSize.value_or(bytes.size());
    if (size > kSetupExchangeFileSize) {
        check.logLines.push_back(Format("exportsetup.ads: %llu bytes after loc011 not read",
                                        static_cast<unsigned long long>(size - kSetupExchangeFileSize)));
    }
    check.result = 0;
    return check;
}

// Looks at neither the version nor the tags, so call CheckSetupExchangeImage first and pass no
// more than its intactSections. Sections are counted from the first one.
void CopySetupExchangeSections(std::string_view bytes, int sections, const OptionFileTables& tables) {
    const int n = std::clamp(sections, 0, kExchangeSectionCount);
    for (int i = 0; i < n; ++i) {
        const ExchangeSection& section = kExchangeSections[i];
        const std::size_t at = ExchangeSectionOffset(i);
        void* target = ExchangeTargetOf(tables, section.block);
        // A section that does not lie wholly within the bytes is left out, so its table keeps its
        // values and no record is half overwritten.
        if (target == nullptr || at + section.size > bytes.size()) continue;
        std::memcpy(target, bytes.data() + at, section.size);
    }
}

}  // namespace core
