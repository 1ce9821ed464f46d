#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records/record_layout.h"

// The settings records. Those saved in "option.ads" are stored as their exact memory image, so every
// reserved and padding byte is spelled out as a member and the asserts below pin every size and offset.
// The padding bytes sit where the handheld's compiler put them: an int32 after a byte starts at the next
// multiple of four within the record. Because of that, every int32 of these records is naturally aligned
// and the records need no byte packing (packing would make references to their integers misaligned).
namespace core {

inline constexpr int kFtpSetupCount = 4;
inline constexpr int kMemorizedListEntries = 100;
inline constexpr int kMemorizedTextSize = 21;  // 20 characters and a zero
inline constexpr int kInitialTextSize = 5;     // 4 characters and a zero
inline constexpr int kMaintListCount = 2;
inline constexpr int kUserListCount = 9;  // User 1 to User 7, Status, Consist
inline constexpr int kUserFieldNameCount = 9;
inline constexpr int kBarcodeTextCount = 1000;
inline constexpr int kSendToCount = 10;
inline constexpr int kReaderDataEntries = 2;
inline constexpr int kFrequencyEntries = 53;
inline constexpr int kReportColumnCount = 20;

// The general saved settings (552 bytes).
struct SetupRecord {
    std::uint8_t reserved0[15];
    std::uint8_t ShowSentMessages;
    std::uint8_t reserved1[20];
    char DefaultInitials[5];
    char DefaultOrientation[15];
    std::uint32_t LastCleanUpTime;
    std::int32_t LastVehicleIndex;
    char UnitSerialNumber[22];
    char OemTransmitFolder[40];
    char OemStatusFolder[40];
    // Two bytes that only live during one run: set to 1, 1 by the defaults and cleared at every start.
    std::uint8_t RunTimeBytes[2];
    char ReaderIdentifier[11];
    std::uint8_t PasswordProtection;
    char SetupPassword[11];
    std::uint8_t ClockSource;
    std::uint8_t ConnectionIndex;
    std::uint8_t VehicleReaderEnabled;
    char CurrentYard[11];
    std::uint8_t AfterCurrentYard;  // cleared when converting files older than version 43
    std::uint8_t reserved2[2];      // carried unchanged
    // The site entry editions' transmission sequence number (0-9999); 0 in files written before it was kept.
    std::int32_t SiteSequenceNumber;
    std::uint8_t reserved3[340];  // carried unchanged
};

// Memorized values and the names of the user-defined fields (23789 bytes).
struct UsersRecord {
    char maintMemorized[kMaintListCount][kMemorizedListEntries][kMemorizedTextSize];
    char userMemorized[kUserListCount][kMemorizedListEntries][kMemorizedTextSize];
    char fieldNames[kUserFieldNameCount][kMemorizedTextSize];
    char initials[kMemorizedListEntries][kInitialTextSize];
};

// One FTP server setup (251 bytes): four saved, one built in for the maker's server.
struct FtpSetupRecord {
    std::uint8_t enabled;
    char serverName[41];
    char ipAddress[21];
    char port[5];
    char path[41];
    char userName[21];
    char password[21];
    std::uint8_t reserved[100];
};

// Run-time error memory of one FTP setup (never saved).
struct FtpSetupStatus {
    std::uint8_t errorFlags[8];  // one byte per kind of FTP error; 1 = already written to the log
    std::uint32_t lastErrorTime;
};

// One e-mail (SMTP) setup (780 bytes): one saved, one built in for the maker's mail server.
struct EmailSetupRecord {
    char smtpServer[41];
    char domainName[21];
    char replyAddress[41];
    char userName[21];
    char password[21];
    char sendTo[kSendToCount][41];
    std::uint8_t reserved;
    std::int32_t port;
    char defaultSubject[220];
};

// The contact lines of the e-mail texts (329 bytes).
struct ContactInformation {
    char company[41];
    char contact[41];
    char location[41];
    char reserved[3][41];
    char telephone[21];
    char fax[21];
    char email[41];
};

// The host link's server (20 bytes).
struct HostSetupRecord {
    char serverIpAddress[16];  // "000.000.000.000" = no host
    std::int32_t serverPort;
};

// The handheld's own network identity (3040 bytes); its saved copy is skipped when the file is read.
struct DeviceNetworkIdentity {
    char ipAddress[16];
    char hostName[3024];
};

// Scanner settings (108 bytes).
struct BarcodeSetupRecord {
    std::int32_t defaultStartCode;     // 2 digits
    std::uint8_t defaultBarcodeField;  // field numbering of GetUserName
    std::uint8_t translations;         // 1 = field barcodes are translated
    std::uint8_t reserved[102];
};

// One barcode code-to-text translation (32 bytes).
struct BarcodeTextRecord {
    std::uint8_t inUse;
    std::uint8_t reserved0[3];
    std::int32_t code;  // up to 5 digits; -1 when not in use
    char text[24];      // up to 20 characters
};

// Forwarding of tag reads over a Bluetooth serial port (128 bytes).
struct BluetoothTagSetup {
    std::uint8_t enabled;
    std::uint8_t requireAcknowledgement;
    std::uint8_t reserved0[2];
    std::int32_t baudRate;
    std::int32_t stopBits;  // 0 one stop bit, 2 two stop bits
    std::int32_t byteSize;  // 7 or 8
    std::uint8_t parity;    // 0 none, 1 odd, 2 even
    std::uint8_t reserved1[3];
    std::int32_t port;  // COM port number 0-9
    std::uint8_t eventCharacter;
    std::uint8_t automaticTransmission;
    std::uint8_t reserved2[2];
    std::int32_t messageCounter;  // 0-9999
    std::uint8_t reserved3[96];
};

// Forwarding of tag reads to a network device (128 bytes).
struct NetworkTagSetup {
    std::uint8_t enabled;
    std::uint8_t requireAcknowledgement;
    char ipAddress[16];
    std::uint8_t reserved0[2];
    std::int32_t port;  // 0-9999
    std::uint8_t automaticTransmission;
    std::uint8_t reserved1[3];
    std::int32_t messageCounter;  // 0-9999
    std::uint8_t reserved2[96];
};

// What the program knows of one vehicle-mounted reader (148 bytes; built in, never saved).
struct ReaderDataRecord {
    std::uint8_t enabled;
    std::uint8_t reserved0[3];
    std::int32_t spare;
    std::int32_t frequencyIndex;  // into the frequency table
    char serial[32];              // as reported by the reader
    std::int32_t value644;        // sent to the reader as "#644%02X"
    char version[12];
    std::int32_t versionNumber;  // major x 100 + minor
    std::uint8_t reserved1[84];
};

// One channel of the vehicle reader's frequency table (15 bytes; built in).
struct FrequencyEntry {
    std::uint8_t flag;
    char channel[3];    // "%02X" of the entry number
    char frequency[6];  // "902", "902.5", ...
    char command[4];    // filled by GetFrequencyCommands
    std::uint8_t allowed;
};

struct ReportColumnEntry {
    std::uint8_t enabled;
    char name[21];
};

// Report column choices, carried in "option.ads" (20 x 22 bytes of entries, then 20 order numbers).
struct ReportColumnList {
    ReportColumnEntry entries[kReportColumnCount];
    std::int32_t orders[kReportColumnCount];
};

static_assert(kIsFileRecord<SetupRecord> && sizeof(SetupRecord) == 552);
static_assert(offsetof(SetupRecord, reserved0) == 0);
static_assert(offsetof(SetupRecord, ShowSentMessages) == 15);
static_assert(offsetof(SetupRecord, reserved1) == 16);
static_assert(offsetof(SetupRecord, DefaultInitials) == 36);
static_assert(offsetof(SetupRecord, DefaultOrientation) == 41);
static_assert(offsetof(SetupRecord, LastCleanUpTime) == 56);
static_assert(offsetof(SetupRecord, LastVehicleIndex) == 60);
static_assert(offsetof(SetupRecord, UnitSerialNumber) == 64);
static_assert(offsetof(SetupRecord, OemTransmitFolder) == 86);
static_assert(offsetof(SetupRecord, OemStatusFolder) == 126);
static_assert(offsetof(SetupRecord, RunTimeBytes) == 166);
static_assert(offsetof(SetupRecord, ReaderIdentifier) == 168);
static_assert(offsetof(SetupRecord, PasswordProtection) == 179);
static_assert(offsetof(SetupRecord, SetupPassword) == 180);
static_assert(offsetof(SetupRecord, ClockSource) == 191);
static_assert(offsetof(SetupRecord, ConnectionIndex) == 192);
static_assert(offsetof(SetupRecord, VehicleReaderEnabled) == 193);
static_assert(offsetof(SetupRecord, CurrentYard) == 194);
static_assert(offsetof(SetupRecord, AfterCurrentYard) == 205);
static_assert(offsetof(SetupRecord, reserved2) == 206);
static_assert(offsetof(SetupRecord, SiteSequenceNumber) == 208);
static_assert(offsetof(SetupRecord, reserved3) == 212);

static_assert(kIsFileRecord<UsersRecord> && sizeof(UsersRecord) == 23789);
static_assert(offsetof(UsersRecord, maintMemorized) == 0);
static_assert(offsetof(UsersRecord, userMemorized) == 4200);
static_assert(offsetof(UsersRecord, fieldNames) == 23100);
static_assert(offsetof(UsersRecord, initials) == 23289);

static_assert(kIsFileRecord<FtpSetupRecord> && sizeof(FtpSetupRecord) == 251);
static_assert(offsetof(FtpSetupRecord, enabled) == 0);
static_assert(offsetof(FtpSetupRecord, serverName) == 1);
static_assert(offsetof(FtpSetupRecord, ipAddress) == 42);
static_assert(offsetof(FtpSetupRecord, port) == 63);
static_assert(offsetof(FtpSetupRecord, path) == 68);
static_assert(offsetof(FtpSetupRecord, userName) == 109);
static_assert(offsetof(FtpSetupRecord, password) == 130);
static_assert(offsetof(FtpSetupRecord, reserved) == 151);

static_assert(kIsFileRecord<FtpSetupStatus> && sizeof(FtpSetupStatus) == 12);
static_assert(offsetof(FtpSetupStatus, lastErrorTime) == 8);

static_assert(kIsFileRecord<EmailSetupRecord> && sizeof(EmailSetupRecord) == 780);
static_assert(offsetof(EmailSetupRecord, smtpServer) == 0);
static_assert(offsetof(EmailSetupRecord, domainName) == 41);
static_assert(offsetof(EmailSetupRecord, replyAddress) == 62);
static_assert(offsetof(EmailSetupRecord, userName) == 103);
static_assert(offsetof(EmailSetupRecord, password) == 124);
static_assert(offsetof(EmailSetupRecord, sendTo) == 145);
static_assert(offsetof(EmailSetupRecord, reserved) == 555);
static_assert(offsetof(EmailSetupRecord, port) == 556);
static_assert(offsetof(EmailSetupRecord, defaultSubject) == 560);

static_assert(kIsFileRecord<ContactInformation> && sizeof(ContactInformation) == 329);
static_assert(offsetof(ContactInformation, company) == 0);
static_assert(offsetof(ContactInformation, contact) == 41);
static_assert(offsetof(ContactInformation, location) == 82);
static_assert(offsetof(ContactInformation, reserved) == 123);
static_assert(offsetof(ContactInformation, telephone) == 246);
static_assert(offsetof(ContactInformation, fax) == 267);
static_assert(offsetof(ContactInformation, email) == 288);

static_assert(kIsFileRecord<HostSetupRecord> && sizeof(HostSetupRecord) == 20);
static_assert(offsetof(HostSetupRecord, serverIpAddress) == 0);
static_assert(offsetof(HostSetupRecord, serverPort) == 16);

static_assert(kIsFileRecord<DeviceNetworkIdentity> && sizeof(DeviceNetworkIdentity) == 3040);
static_assert(offsetof(DeviceNetworkIdentity, ipAddress) == 0);
static_assert(offsetof(DeviceNetworkIdentity, hostName) == 16);

static_assert(kIsFileRecord<BarcodeSetupRecord> && sizeof(BarcodeSetupRecord) == 108);
static_assert(offsetof(BarcodeSetupRecord, defaultStartCode) == 0);
static_assert(offsetof(BarcodeSetupRecord, defaultBarcodeField) == 4);
static_assert(offsetof(BarcodeSetupRecord, translations) == 5);
static_assert(offsetof(BarcodeSetupRecord, reserved) == 6);

static_assert(kIsFileRecord<BarcodeTextRecord> && sizeof(BarcodeTextRecord) == 32);
static_assert(offsetof(BarcodeTextRecord, inUse) == 0);
static_assert(offsetof(BarcodeTextRecord, code) == 4);
static_assert(offsetof(BarcodeTextRecord, text) == 8);

static_assert(kIsFileRecord<BluetoothTagSetup> && sizeof(BluetoothTagSetup) == 128);
static_assert(offsetof(BluetoothTagSetup, enabled) == 0);
static_assert(offsetof(BluetoothTagSetup, requireAcknowledgement) == 1);
static_assert(offsetof(BluetoothTagSetup, baudRate) == 4);
static_assert(offsetof(BluetoothTagSetup, stopBits) == 8);
static_assert(offsetof(BluetoothTagSetup, byteSize) == 12);
static_assert(offsetof(BluetoothTagSetup, parity) == 16);
static_assert(offsetof(BluetoothTagSetup, port) == 20);
static_assert(offsetof(BluetoothTagSetup, eventCharacter) == 24);
static_assert(offsetof(BluetoothTagSetup, automaticTransmission) == 25);
static_assert(offsetof(BluetoothTagSetup, messageCounter) == 28);
static_assert(offsetof(BluetoothTagSetup, reserved3) == 32);

static_assert(kIsFileRecord<NetworkTagSetup> && sizeof(NetworkTagSetup) == 128);
static_assert(offsetof(NetworkTagSetup, enabled) == 0);
static_assert(offsetof(NetworkTagSetup, requireAcknowledgement) == 1);
static_assert(offsetof(NetworkTagSetup, ipAddress) == 2);
static_assert(offsetof(NetworkTagSetup, port) == 20);
static_assert(offsetof(NetworkTagSetup, automaticTransmission) == 24);
static_assert(offsetof(NetworkTagSetup, messageCounter) == 28);
static_assert(offsetof(NetworkTagSetup, reserved2) == 32);

static_assert(kIsFileRecord<ReaderDataRecord> && sizeof(ReaderDataRecord) == 148);
static_assert(offsetof(ReaderDataRecord, spare) == 4);
static_assert(offsetof(ReaderDataRecord, frequencyIndex) == 8);
static_assert(offsetof(ReaderDataRecord, serial) == 12);
static_assert(offsetof(ReaderDataRecord, value644) == 44);
static_assert(offsetof(ReaderDataRecord, version) == 48);
static_assert(offsetof(ReaderDataRecord, versionNumber) == 60);
static_assert(offsetof(ReaderDataRecord, reserved1) == 64);

static_assert(kIsFileRecord<FrequencyEntry> && sizeof(FrequencyEntry) == 15);
static_assert(offsetof(FrequencyEntry, channel) == 1);
static_assert(offsetof(FrequencyEntry, frequency) == 4);
static_assert(offsetof(FrequencyEntry, command) == 10);
static_assert(offsetof(FrequencyEntry, allowed) == 14);

static_assert(kIsFileRecord<ReportColumnEntry> && sizeof(ReportColumnEntry) == 22);
static_assert(offsetof(ReportColumnEntry, name) == 1);
static_assert(kIsFileRecord<ReportColumnList> && sizeof(ReportColumnList) == 440 + 80);
static_assert(offsetof(ReportColumnList, orders) == 440);

// Every saved settings block of "option.ads" that belongs to the settings store, in the file's order
// (the track, spot and All Tracks blocks between them belong to the track tables). The data-file code
// reads and writes the members one by one at their file offsets; the struct itself is not a file image.
struct SettingsImage {
    SetupRecord setup;
    UsersRecord users;
    FtpSetupRecord ftp[kFtpSetupCount];
    EmailSetupRecord email;
    ContactInformation contact;
    HostSetupRecord host;
    BarcodeSetupRecord barcodeSetup;
    BarcodeTextRecord barcodeTexts[kBarcodeTextCount];
    DeviceNetworkIdentity networkIdentity;
    ReportColumnList reportColumns;
    BluetoothTagSetup bluetooth;
    NetworkTagSetup network;
};

static_assert(sizeof(FtpSetupRecord[kFtpSetupCount]) == 1004);
static_assert(sizeof(BarcodeTextRecord[kBarcodeTextCount]) == 32000);

}  // namespace core
