#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "core/records/record_layout.h"
#include "core/records/settings_records.h"
#include "core/records/track_records.h"

// Byte layouts of the settings file ("option.ads") in its current and older versions and of the setup
// exchange file shared with the PC ("importsetup.ads" / "exportsetup.ads"). Every offset is pinned at
// compile time: a moved block would make the device unable to read its own files or the PC's.
namespace core {

inline constexpr std::int32_t kOptionFileVersion = 44;
inline constexpr std::int32_t kRailCarFileVersion = 7;
inline constexpr std::int32_t kYardFileVersion = 0;
inline constexpr std::int32_t kSerialFileVersion = 1;
inline constexpr std::int32_t kSetupExchangeVersion = 44;

inline constexpr std::size_t kVersionSize = sizeof(std::int32_t);

#pragma pack(push, 1)

// The single FTP setup of settings files of version 10 and older (150 bytes): the current record's texts
// without its enabled flag and reserved bytes.
struct OldFtpSetupBlock {
    char serverName[41];
    char ipAddress[21];
    char port[5];
    char path[41];
    char userName[21];
    char password[21];
};

#pragma pack(pop)

static_assert(kIsFileRecord<OldFtpSetupBlock> && sizeof(OldFtpSetupBlock) == 150);
static_assert(offsetof(OldFtpSetupBlock, ipAddress) == 41);
static_assert(offsetof(OldFtpSetupBlock, port) == 62);
static_assert(offsetof(OldFtpSetupBlock, path) == 67);
static_assert(offsetof(OldFtpSetupBlock, userName) == 108);
static_assert(offsetof(OldFtpSetupBlock, password) == 129);

// The e-mail block of settings files of version 42 and older: 580 bytes laid out like the current record up
// to and including the port (560 bytes); the 20 bytes behind it carry nothing the device uses.
inline constexpr std::size_t kOldEmailBlockSize = 580;
inline constexpr std::size_t kOldEmailKeptSize = offsetof(EmailSetupRecord, defaultSubject);
static_assert(kOldEmailKeptSize == 560);

// Where each block of a settings file of one version lies. Blocks follow each other without gaps.
struct OptionFileLayout {
    std::size_t setup = 0;
    std::size_t users = 0;
    std::size_t tracks = 0;
    std::size_t ftp = 0;
    std::size_t ftpSize = 0;  // 4 records, or the 150-byte block of version 10 and older
    std::size_t email = 0;
    std::size_t emailSize = 0;  // 780, or 580 in version 42 and older
    std::size_t contact = 0;
    std::size_t host = 0;
    std::size_t spots = 0;
    std::size_t barcodeSetup = 0;
    std::size_t barcodeTexts = 0;
    std::size_t networkIdentity = 0;
    std::size_t reportEntries = 0;
    std::size_t reportOrders = 0;
    std::size_t allTracks = 0;  // only when hasAllTracks
    std::size_t bluetooth = 0;
    std::size_t network = 0;
    std::size_t size = 0;  // the whole file
    bool oldFtp = false;
    bool oldEmail = false;
    bool hasAllTracks = true;
};

// The layout of a settings file of `version` (0 to 44).
constexpr OptionFileLayout OptionFileLayoutOf(int version) {
    OptionFileLayout l;
    l.oldFtp = version <= 10;
    l.oldEmail = version <= 42;
    l.hasAllTracks = version > 7;
    std::size_t at = kVersionSize;
    l.setup = at;
    at += sizeof(SetupRecord);
    l.users = at;
    at += sizeof(UsersRecord);
    l.tracks = at;
    at += sizeof(TrackRecord) * kTrackCount;
    l.ftp = at;
    l.ftpSize = l.oldFtp ? sizeof(OldFtpSetupBlock) : sizeof(FtpSetupRecord) * kFtpSetupCount;
    at += l.ftpSize;
    l.email = at;
    l.emailSize = l.oldEmail ? kOldEmailBlockSize : sizeof(EmailSetupRecord);
    at += l.emailSize;
    l.contact = at;
    at += sizeof(ContactInformation);
    l.host = at;
    at += sizeof(HostSetupRecord);
    l.spots = at;
    at += sizeof(SpotCodeRecord) * kTrackCount;
    l.barcodeSetup = at;
    at += sizeof(BarcodeSetupRecord);
    l.barcodeTexts = at;
    at += sizeof(BarcodeTextRecord) * kBarcodeTextCount;
    l.networkIdentity = at;
    at += sizeof(DeviceNetworkIdentity);
    l.reportEntries = at;
    at += sizeof(ReportColumnEntry) * kReportColumnCount;
    l.reportOrders = at;
    at += sizeof(std::int32_t) * kReportColumnCount;
    l.allTracks = at;
    if (l.hasAllTracks) at += sizeof(TrackRecord);
    l.bluetooth = at;
    at += sizeof(BluetoothTagSetup);
    l.network = at;
    at += sizeof(NetworkTagSetup);
    l.size = at;
    return l;
}

inline constexpr OptionFileLayout kOptionFileLayout = OptionFileLayoutOf(kOptionFileVersion);

static_assert(kOptionFileLayout.setup == 4);
static_assert(kOptionFileLayout.users == 556);
static_assert(kOptionFileLayout.tracks == 24345);
static_assert(kOptionFileLayout.ftp == 53145 && kOptionFileLayout.ftpSize == 1004);
static_assert(kOptionFileLayout.email == 54149 && kOptionFileLayout.emailSize == 780);
static_assert(kOptionFileLayout.contact == 54929);
static_assert(kOptionFileLayout.host == 55258);
static_assert(kOptionFileLayout.spots == 55278);
static_assert(kOptionFileLayout.barcodeSetup == 118078);
static_assert(kOptionFileLayout.barcodeTexts == 118186);
static_assert(kOptionFileLayout.networkIdentity == 150186);
static_assert(kOptionFileLayout.reportEntries == 153226);
static_assert(kOptionFileLayout.reportOrders == 153666);
static_assert(kOptionFileLayout.allTracks == 153746);
static_assert(kOptionFileLayout.bluetooth == 154034);
static_assert(kOptionFileLayout.network == 154162);
static_assert(kOptionFileLayout.size == 154290);

// The older layouts lose exactly the bytes of their changed blocks.
static_assert(OptionFileLayoutOf(43).size == 154290);
static_assert(OptionFileLayoutOf(42).size == 154290 - 200);
static_assert(OptionFileLayoutOf(11).size == 154290 - 200);
static_assert(OptionFileLayoutOf(10).size == 154290 - 200 - 854);
static_assert(OptionFileLayoutOf(8).size == 154290 - 200 - 854);
static_assert(OptionFileLayoutOf(7).size == 154290 - 200 - 854 - 288);
static_assert(OptionFileLayoutOf(10).email == 53145 + 150);

// ---- the setup exchange file ----

inline constexpr std::size_t kSectionTagSize = 6;

enum class ExchangeBlock {
    Setup,
    Users,
    Tracks,
    Ftp1,
    Email,
    Contact,
    Host,
    Spots,
    BarcodeSetup,
    BarcodeTexts,
    NetworkIdentity,
};

// One block of the exchange file and the six-character tag written behind it (no terminating zero), so that
// a cut or shifted file is found at the first tag out of place.
struct ExchangeSection {
    ExchangeBlock block;
    std::size_t size;
    std::string_view tag;
};

inline constexpr ExchangeSection kExchangeSections[] = {
    {ExchangeBlock::Setup, sizeof(SetupRecord), "sav001"},
    {ExchangeBlock::Users, sizeof(UsersRecord), "mem002"},
    {ExchangeBlock::Tracks, sizeof(TrackRecord) * kTrackCount, "trk003"},
    {ExchangeBlock::Ftp1, sizeof(FtpSetupRecord), "ftp004"},
    {ExchangeBlock::Email, sizeof(EmailSetupRecord), "ema005"},
    {ExchangeBlock::Contact, sizeof(ContactInformation), "con006"},
    {ExchangeBlock::Host, sizeof(HostSetupRecord), "tcp007"},
    {ExchangeBlock::Spots, sizeof(SpotCodeRecord) * kTrackCount, "spo008"},
    {ExchangeBlock::BarcodeSetup, sizeof(BarcodeSetupRecord), "bar009"},
    {ExchangeBlock::BarcodeTexts, sizeof(BarcodeTextRecord) * kBarcodeTextCount, "txt010"},
    {ExchangeBlock::NetworkIdentity, sizeof(DeviceNetworkIdentity), "loc011"},
};
inline constexpr int kExchangeSectionCount = static_cast<int>(std::size(kExchangeSections));

// The offset of section i's block; its tag follows at offset + size.
constexpr std::size_t ExchangeSectionOffset(int section) {
    std::size_t at = kVersionSize;
    for (int i = 0; i < section; ++i) at += kExchangeSections[i].size + kSectionTagSize;
    return at;
}

inline constexpr std::size_t kSetupExchangeFileSize = ExchangeSectionOffset(kExchangeSectionCount);

static_assert(ExchangeSectionOffset(0) == 4);
static_assert(ExchangeSectionOffset(0) + kExchangeSections[0].size == 556);
static_assert(ExchangeSectionOffset(1) == 562);
static_assert(ExchangeSectionOffset(1) + kExchangeSections[1].size == 24351);
static_assert(ExchangeSectionOffset(2) == 24357);
static_assert(ExchangeSectionOffset(2) + kExchangeSections[2].size == 53157);
static_assert(ExchangeSectionOffset(3) == 53163);
static_assert(ExchangeSectionOffset(3) + kExchangeSections[3].size == 53414);
static_assert(ExchangeSectionOffset(4) == 53420);
static_assert(ExchangeSectionOffset(4) + kExchangeSections[4].size == 54200);
static_assert(ExchangeSectionOffset(5) == 54206);
static_assert(ExchangeSectionOffset(5) + kExchangeSections[5].size == 54535);
static_assert(ExchangeSectionOffset(6) == 54541);
static_assert(ExchangeSectionOffset(6) + kExchangeSections[6].size == 54561);
static_assert(ExchangeSectionOffset(7) == 54567);
static_assert(ExchangeSectionOffset(7) + kExchangeSections[7].size == 117367);
static_assert(ExchangeSectionOffset(8) == 117373);
static_assert(ExchangeSectionOffset(8) + kExchangeSections[8].size == 117481);
static_assert(ExchangeSectionOffset(9) == 117487);
static_assert(ExchangeSectionOffset(9) + kExchangeSections[9].size == 149487);
static_assert(ExchangeSectionOffset(10) == 149493);
static_assert(ExchangeSectionOffset(10) + kExchangeSections[10].size == 152533);
static_assert(kSetupExchangeFileSize == 152539);

// ---- the other files' fixed parts ----

inline constexpr std::size_t kYardBlockSize = sizeof(YardRecord) + sizeof(TrackRecord) * kTrackCount;
inline constexpr std::size_t kYardStatusBlockSize = sizeof(TrackStatusRecord) * kTrackCount;
static_assert(kYardBlockSize == 28922);
static_assert(kYardStatusBlockSize == 10400);

}  // namespace core
