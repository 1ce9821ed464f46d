#include "core/settings/settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/records/record_layout.h"
#include "core/settings/memorized_lists.h"
#include "core/settings/unit_serial_number.h"

namespace core {

namespace {

constexpr const char* kDefaultFieldNames[kUserFieldNameCount] = {"User 1", "User 2", "User 3", "User 4", "User 5",
                                                                 "User 6", "User 7", "Status", "Consist"};

constexpr const char* kDefaultInitials[] = {"UP  ", "NS  ", "KMR ", "BN  ", "BNSF",
                                            "DWQX", "UTLX", "ETTX", "CN  ", "CP  "};

constexpr const char* kReportColumnNames[kReportColumnCount] = {
    "Vehicle ID", "Time Read",    "Type",   "Maint 1",   "Maint 2", "User 1",  "User 2",
    "User 3",     "User 4",       "User 5", "User 6",    "User 7",  "Status",  "Consist",
    "Comments",   "Manual Entry", "Track",  "Spot Name", "Spot",    "Position"};

// The loading edition's names of User 1 to User 7; its yes/no fields (User 2, 4, 5, 6) offer "Yes" and "No".
constexpr const char* kCode6FieldNames[7] = {"Load Time", "Ok Load", "Reason No",  "AntiFreeze",
                                             "Dust",      "Loaded",  "Destination"};
constexpr int kCode6YesNoLists[] = {1, 3, 4, 5};

constexpr const char* kNoHostAddress = "000.000.000.000";

// Whether `list` names a list of the kind (there is one list of initials: `list` is not looked at).
bool IsMemorizedList(MemorizedListKind kind, int list) {
    switch (kind) {
        case MemorizedListKind::User:
            return list >= 0 && list < kUserListCount;
        case MemorizedListKind::Maint:
            return list >= 0 && list < kMaintListCount;
        case MemorizedListKind::Initials:
            return true;
    }
    return false;
}

// The list of the kind; `list` must pass IsMemorizedList.
MemorizedListView MemorizedListOf(UsersRecord& users, MemorizedListKind kind, int list) {
    switch (kind) {
        case MemorizedListKind::User:
            return ViewOf(users.userMemorized[list]);
        case MemorizedListKind::Maint:
            return ViewOf(users.maintMemorized[list]);
        case MemorizedListKind::Initials:
            break;
    }
    return ViewOf(users.initials);
}

// Empties the entry (a valid index) of the list; false, and nothing changed, when it was empty already.
bool EmptyUsedEntry(const MemorizedListView& view, int entry) {
    if (view.Text(entry).empty()) return false;
    EmptyMemorizedEntry(view, entry);
    return true;
}

// A server given as a dotted address goes to the address field, any other text to the name field: a
// setup holds one or the other, not both.
void SetServer(FtpSetupRecord& ftp, const std::string& server) {
    const bool dotted = !server.empty() && server.find_first_not_of("0123456789.") == std::string::npos;
    SetText(ftp.serverName, dotted ? "" : server.c_str());
    SetText(ftp.ipAddress, dotted ? server.c_str() : "");
}

std::string_view LastChars(std::string_view text, std::size_t n) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}

// atoi-like: leading blanks, an optional sign, digits; nothing when there is no digit or the number is
// beyond what a code can hold.
std::optional<std::int32_t> NumberOf(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

Settings::Settings(const OptionsRecord& options, Diagnostics& diagnostics, platform::Shell& shell,
                   StoreFiles& storeFiles, MakerAccounts accounts, const platform::UnitIdSource& unitId)
    : options_(options),
      diagnostics_(diagnostics),
      shell_(shell),
      storeFiles_(storeFiles),
      accounts_(std::move(accounts)),
      unitId_(unitId),
      readers_(diagnostics, storeFiles),
      caFiles_(accounts_.smtpCaFile, accounts_.ftpCaFile),
      tls_(accounts_),
      saved_(std::make_unique<SettingsImage>()) {
    std::memset(saved_.get(), 0, sizeof(SettingsImage));
    ApplyFirstStartDefaults();
    SetBuiltInTables();
}

void Settings::SetTrackHooks(SettingsTrackHooks* hooks) { trackHooks_ = hooks; }

void Settings::SetSetupLockUi(SetupLockControls* controls) { lockControls_ = controls; }

LogSettings Settings::GetLogSettings() const {
    LogSettings log;
    log.showDebugMessages = options_.ShowDebugMessages != 0;
    log.generateOemTagDataFile = options_.GenerateOemTagDataFile != 0;
    log.customerCode = options_.CustomerCode;
    platform::MutexLock lock(mutex_);
    log.oemStatusFolder = std::string(TextOf(saved_->setup.OemStatusFolder));
    log.unitSerialNumber = std::string(TextOf(saved_->setup.UnitSerialNumber));
    log.readerIdentifier = std::string(TextOf(saved_->setup.ReaderIdentifier));
    return log;
}

void Settings::Save() { storeFiles_.SaveOptionFile(); }

void Settings::Trap(std::string_view text, int index1, int index2) const {
    diagnostics_.DataTrap(text, index1, index2);
}

// ---- start-up and the option file ----

std::string Settings::ReaderIdentifierFromUnit() const {
    if (options_.NoDeviceServices) return {};
    const std::optional<platform::UnitId> id = unitId_.ReadUnitId();
    if (!id) return {};
    return std::string(LastChars(UnitSerialNumberOf(*id), 4));
}

void Settings::ApplySetupDefaults() {
    const std::string readerIdentifier = ReaderIdentifierFromUnit();
    platform::MutexLock lock(mutex_);
    SetupRecord& s = saved_->setup;
    std::memset(&s, 0, sizeof s);
    SetText(s.DefaultInitials, "KMR ");
    SetText(s.DefaultOrientation, "West - East");
    s.LastVehicleIndex = -1;
    s.RunTimeBytes[0] = 1;
    s.RunTimeBytes[1] = 1;
    SetText(s.ReaderIdentifier, readerIdentifier.c_str());
    s.ClockSource = 2;
}

void Settings::ApplyFirstStartDefaults() {
    ApplySetupDefaults();
    {
        platform::MutexLock lock(mutex_);
        SettingsImage& image = *saved_;

        std::memset(&image.users, 0, sizeof image.users);
        for (int i = 0; i < kUserFieldNameCount; ++i) SetText(image.users.fieldNames[i], kDefaultFieldNames[i]);
        for (const char* initial : kDefaultInitials) AddToMemorizedList(ViewOf(image.users.initials), initial);

        EmailSetupRecord& email = image.email;
        std::memset(&email, 0, sizeof email);
        SetText(email.smtpServer, accounts_.smtpServer.c_str());
        SetText(email.replyAddress, accounts_.replyAddress.c_str());
        SetText(email.userName, accounts_.emailUser.c_str());
        SetText(email.password, accounts_.emailPassword.c_str());
        email.port = 25;
        if (options_.SampleSetup) {
            SetText(email.sendTo[0], accounts_.sendTo.c_str());
            email.port = 587;
        }

        for (FtpSetupRecord& ftp : image.ftp) {
            std::memset(&ftp, 0, sizeof ftp);
            SetText(ftp.port, "21");
        }

        std::memset(&image.contact, 0, sizeof image.contact);

        std::memset(&image.host, 0, sizeof image.host);
        SetText(image.host.serverIpAddress, kNoHostAddress);
        image.host.serverPort = 2101;

        std::memset(&image.barcodeSetup, 0, sizeof image.barcodeSetup);
        image.barcodeSetup.defaultStartCode = 99;

        for (BarcodeTextRecord& text : image.barcodeTexts) {
            std::memset(&text, 0, sizeof text);
            text.code = -1;
        }

        std::memset(&image.networkIdentity, 0, sizeof image.networkIdentity);

        for (int i = 0; i < kReportColumnCount; ++i) {
            image.reportColumns.entries[i].enabled = 1;
            SetText(image.reportColumns.entries[i].name, kReportColumnNames[i]);
            image.reportColumns.orders[i] = -1;
        }

        BluetoothTagSetup& bt = image.bluetooth;
        std::memset(&bt, 0, sizeof bt);
        bt.baudRate = 9600;
        bt.stopBits = 0;
        bt.byteSize = 8;
        bt.parity = 0;
        bt.port = 2;
        bt.eventCharacter = 10;

        NetworkTagSetup& net = image.network;
        std::memset(&net, 0, sizeof net);
        SetText(net.ipAddress, kNoHostAddress);
        net.port = 4201;

        setupLocked_ = false;
    }
    if (options_.CustomerCode == 6) ApplyCode6Fields();
    if (options_.CustomerCode == 9) {
        ApplyCode9FtpSetup();
        if (trackHooks_) trackHooks_->PrepareCode9Tracks();
    }
    if (options_.CustomerCode >= 12 && options_.CustomerCode <= 15 && trackHooks_) {
        trackHooks_->PrepareSiteEditionTracks(options_.CustomerCode);
    }
}

void Settings::ApplyCode6Fields() {
    platform::MutexLock lock(mutex_);
    UsersRecord& users = saved_->users;
    for (int i = 0; i < 7; ++i) SetText(users.fieldNames[i], kCode6FieldNames[i]);
    for (int list : kCode6YesNoLists) {
        AddToMemorizedList(ViewOf(users.userMemorized[list]), "Yes");
        AddToMemorizedList(ViewOf(users.userMemorized[list]), "No");
    }
}

void Settings::ApplyCode9FtpSetup() {
    // Without a site account in the accounts file there is nothing to send to, so the setup is not enabled.
    if (accounts_.siteFtpServer.empty()) return;
    platform::MutexLock lock(mutex_);
    FtpSetupRecord& ftp = saved_->ftp[1];
    ftp.enabled = 1;
    SetServer(ftp, accounts_.siteFtpServer);
    SetText(ftp.userName, accounts_.siteFtpUser.c_str());
    SetText(ftp.password, accounts_.siteFtpPassword.c_str());
    if (TextOf(ftp.port).empty()) SetText(ftp.port, "21");
}

void Settings::ApplyLoadFixUps(int version) {
    {
        platform::MutexLock lock(mutex_);
        SetupRecord& s = saved_->setup;
        SetText(saved_->users.fieldNames[7], "Status");
        SetText(saved_->users.fieldNames[8], "Consist");
        if (version <= 6) {
            s.PasswordProtection = 0;
            SetText(s.SetupPassword, "");
            s.ClockSource = 2;
        }
        if (version < 10) s.ConnectionIndex = 0;
        if (version <= 40) s.VehicleReaderEnabled = 0;
        if (version < 42) SetText(s.CurrentYard, "");
        if (version < 43) s.AfterCurrentYard = 0;
        setupLocked_ = version > 6 && s.PasswordProtection != 0;
    }
    if (options_.CustomerCode == 6) ApplyCode6Fields();
    if (options_.CustomerCode == 9 && version < 12) {
        ApplyCode9FtpSetup();
        if (trackHooks_) trackHooks_->ConvertCode9TrackSites();
    }
    if (options_.CustomerCode >= 12 && options_.CustomerCode <= 15 && trackHooks_) {
        trackHooks_->PrepareSiteEditionTracks(options_.CustomerCode);
    }
}

void Settings::SetBuiltInTables() {
    readers_.SetBuiltInTables();
    platform::MutexLock lock(mutex_);

    std::memset(&makerFtp_, 0, sizeof makerFtp_);
    makerFtp_.enabled = accounts_.ftpServer.empty() ? 0 : 1;
    SetServer(makerFtp_, accounts_.ftpServer);
    // The text holds 4 digits; the sender takes the maker's port from the accounts.
    SetText(makerFtp_.port, accounts_.ftpPort <= 9999 ? std::to_string(accounts_.ftpPort).c_str() : "");
    SetText(makerFtp_.path, accounts_.ftpPath.c_str());
    SetText(makerFtp_.userName, accounts_.ftpUser.c_str());
    SetText(makerFtp_.password, accounts_.ftpPassword.c_str());

    std::memset(&makerEmail_, 0, sizeof makerEmail_);
    SetText(makerEmail_.smtpServer, accounts_.smtpServer.c_str());
    SetText(makerEmail_.replyAddress, accounts_.replyAddress.c_str());
    SetText(makerEmail_.userName, accounts_.emailUser.c_str());
    SetText(makerEmail_.password, accounts_.emailPassword.c_str());
    SetText(makerEmail_.sendTo[0], accounts_.sendTo.c_str());
    makerEmail_.port = accounts_.smtpPort;
}

void Settings::ClearRunTimeBytes() {
    platform::MutexLock lock(mutex_);
    saved_->setup.RunTimeBytes[0] = 0;
    saved_->setup.RunTimeBytes[1] = 0;
}

void Settings::UpdateUnitSerialNumber() {
    if (!options_.NoDeviceServices) {
        const std::optional<platform::UnitId> id = unitId_.ReadUnitId();
        const std::string serial = id ? UnitSerialNumberOf(*id) : std::string();
        platform::MutexLock lock(mutex_);
        SetText(saved_->setup.UnitSerialNumber, serial.c_str());
    }
    Save();
}

SettingsImage Settings::GetSettingsImage() const {
    platform::MutexLock lock(mutex_);
    return *saved_;
}

void Settings::SetSettingsImage(const SettingsImage& image) {
    platform::MutexLock lock(mutex_);
    *saved_ = image;
}

// ---- whole records ----

SetupRecord Settings::GetSetupRecord() const { return CopyOf(&SettingsImage::setup); }
void Settings::UpdateSetupRecord(const SetupRecord& record) { Store(&SettingsImage::setup, record, true); }

void Settings::SetLastVehicleIndex(std::int32_t index) {
    SetupRecord setup = GetSetupRecord();
    setup.LastVehicleIndex = index;
    Store(&SettingsImage::setup, setup, false);
}

UsersRecord Settings::GetUsersRecord() const { return CopyOf(&SettingsImage::users); }
void Settings::UpdateUsersRecord(const UsersRecord& record) { Store(&SettingsImage::users, record, true); }

EmailSetupRecord Settings::GetEmailSetupData() const { return CopyOf(&SettingsImage::email); }
void Settings::UpdateEmailSetupData(const EmailSetupRecord& record) { Store(&SettingsImage::email, record, true); }

ContactInformation Settings::GetContactInformation() const { return CopyOf(&SettingsImage::contact); }
void Settings::UpdateContactInformation(const ContactInformation& record) {
    Store(&SettingsImage::contact, record, true);
}

HostSetupRecord Settings::GetHostSetupData() const { return CopyOf(&SettingsImage::host); }
void Settings::UpdateHostSetupData(const HostSetupRecord& record) { Store(&SettingsImage::host, record, true); }

DeviceNetworkIdentity Settings::GetDeviceNetworkIdentity() const { return CopyOf(&SettingsImage::networkIdentity); }
void Settings::UpdateDeviceNetworkIdentity(const DeviceNetworkIdentity& record) {
    Store(&SettingsImage::networkIdentity, record, true);
}

BarcodeSetupRecord Settings::GetBarcodeSetupData() const { return CopyOf(&SettingsImage::barcodeSetup); }
void Settings::UpdateBarcodeSetupData(const BarcodeSetupRecord& record) {
    Store(&SettingsImage::barcodeSetup, record, true);
}

BluetoothTagSetup Settings::GetBluetoothTagSetup() const { return CopyOf(&SettingsImage::bluetooth); }
void Settings::UpdateBluetoothTagSetup(const BluetoothTagSetup& record) {
    Store(&SettingsImage::bluetooth, record, false);
}

NetworkTagSetup Settings::GetNetworkTagSetup() const { return CopyOf(&SettingsImage::network); }
void Settings::UpdateNetworkTagSetup(const NetworkTagSetup& record) { Store(&SettingsImage::network, record, false); }

ReportColumnList Settings::GetReportColumnList() const { return CopyOf(&SettingsImage::reportColumns); }
void Settings::UpdateReportColumnList(const ReportColumnList& record) {
    Store(&SettingsImage::reportColumns, record, false);
}

EmailSetupRecord Settings::GetMakerEmailSetupData() const {
    platform::MutexLock lock(mutex_);
    return makerEmail_;
}

FtpSetupRecord Settings::GetMakerFTPSetupData() const {
    platform::MutexLock lock(mutex_);
    return makerFtp_;
}

// ---- indexed records ----

FtpSetupRecord Settings::GetFTPSetupData(int index) const {
    if (index < 0 || index >= kFtpSetupCount) {
        Trap("Index error - GetFTPSetupData", index, 0);
        index = 0;
    }
    platform::MutexLock lock(mutex_);
    return saved_->ftp[index];
}

void Settings::UpdateFTPSetupData(int index, const FtpSetupRecord& record) {
    if (index < 0 || index >= kFtpSetupCount) {
        Trap("Index error - UpdateFTPSetupData", index, 0);
        return;
    }
    {
        platform::MutexLock lock(mutex_);
        saved_->ftp[index] = record;
    }
    Save();
}

FtpSetupStatus Settings::GetFTPSetupStatus(int index) const {
    if (index < 0 || index >= kFtpSetupCount) {
        Trap("Index error - GetFTPSetupStatus", index, 0);
        index = 0;
    }
    platform::MutexLock lock(mutex_);
    return ftpStatus_[index];
}

void Settings::UpdateFTPSetupStatus(int index, const std::uint8_t (&errorFlags)[8], std::uint32_t lastErrorTime) {
    if (index < 0 || index >= kFtpSetupCount) {
        Trap("Index error - UpdateFTPSetupStatus", index, 0);
        return;
    }
    platform::MutexLock lock(mutex_);
    std::memcpy(ftpStatus_[index].errorFlags, errorFlags, sizeof errorFlags);
    ftpStatus_[index].lastErrorTime = lastErrorTime;
}

FtpSetupStatus Settings::GetMakerFTPSetupStatus() const {
    platform::MutexLock lock(mutex_);
    return makerFtpStatus_;
}

void Settings::UpdateMakerFTPSetupStatus(const std::uint8_t (&errorFlags)[8], std::uint32_t lastErrorTime) {
    platform::MutexLock lock(mutex_);
    std::memcpy(makerFtpStatus_.errorFlags, errorFlags, sizeof errorFlags);
    makerFtpStatus_.lastErrorTime = lastErrorTime;
}

BarcodeTextRecord Settings::GetBarCodeText(int index) const {
    if (index < 0 || index >= kBarcodeTextCount) {
        Trap("Index error - GetBarCodeText", index, 0);
        index = 0;
    }
    platform::MutexLock lock(mutex_);
    return saved_->barcodeTexts[index];
}

void Settings::UpdateBarCodeText(int index, const BarcodeTextRecord& record) {
    if (index < 0 || index >= kBarcodeTextCount) {
        Trap("Index error - UpdateBarCodeText", index, 0);
        return;
    }
    {
        platform::MutexLock lock(mutex_);
        saved_->barcodeTexts[index] = record;
    }
    Save();
}

int Settings::FindBarCodeText(std::string_view codeText) const {
    const std::optional<std::int32_t> code = NumberOf(codeText);
    if (!code) return -1;
    platform::MutexLock lock(mutex_);
    for (int i = 0; i < kBarcodeTextCount; ++i) {
        const BarcodeTextRecord& entry = saved_->barcodeTexts[i];
        if (entry.inUse && entry.code == *code) return i;
    }
    return -1;
}

int Settings::FindFreeBarCodeText() const {
    platform::MutexLock lock(mutex_);
    for (int i = 0; i < kBarcodeTextCount; ++i) {
        if (!saved_->barcodeTexts[i].inUse) return i;
    }
    return -1;
}

std::string Settings::GetUserName(int field) const {
    if (field == 9) return "Maint1";
    if (field == 10) return "Maint2";
    if (field < 0 || field > 10) {
        Trap("User index error - GetUserName", field, 0);
        field = 0;
    }
    platform::MutexLock lock(mutex_);
    return std::string(TextOf(saved_->users.fieldNames[field]));
}

void Settings::UpdateUserName(int field, std::string_view name) {
    if (field < 0 || field >= kUserFieldNameCount) {
        Trap("User index error - UpdateUserName", field, 0);
        return;
    }
    {
        const std::string text(name);
        platform::MutexLock lock(mutex_);
        SetText(saved_->users.fieldNames[field], text.c_str());
    }
    Save();
}

int Settings::FindUserName(std::string_view name) const {
    platform::MutexLock lock(mutex_);
    for (int i = 0; i < kUserFieldNameCount; ++i) {
        if (TextOf(saved_->users.fieldNames[i]) == name) return i;
    }
    return -1;
}

// ---- memorized lists ----

std::string Settings::GetUserMemorized(int list, int entry) const {
    if (list < 0 || list >= kUserListCount || entry < 0 || entry >= kMemorizedListEntries) {
        const bool badList = list < 0 || list >= kUserListCount;
        Trap("User index error - GetUserMemorized", badList ? list : entry, 0);
        list = 0;
        entry = 0;
    }
    platform::MutexLock lock(mutex_);
    return std::string(TextOf(saved_->users.userMemorized[list][entry]));
}

std::string Settings::GetMaintMemorized(int list, int entry) const {
    if (list < 0 || list >= kMaintListCount || entry < 0 || entry >= kMemorizedListEntries) {
        const bool badList = list < 0 || list >= kMaintListCount;
        Trap("User index error - GetMaintMemorized", badList ? list : entry, 0);
        list = 0;
        entry = 0;
    }
    platform::MutexLock lock(mutex_);
    return std::string(TextOf(saved_->users.maintMemorized[list][entry]));
}

std::string Settings::GetInitialMemorized(int entry) const {
    if (entry < 0 || entry >= kMemorizedListEntries) {
        Trap("User index error - GetInitialMemorized", entry, 0);
        entry = 0;
    }
    platform::MutexLock lock(mutex_);
    return std::string(TextOf(saved_->users.initials[entry]));
}

void Settings::AddMemorizedUser(int list, std::string_view text) {
    if (list < 0 || list >= kUserListCount) {
        Trap("User index error - AddMemorizedUser", list, 0);
        return;
    }
    platform::MutexLock lock(mutex_);
    AddToMemorizedList(ViewOf(saved_->users.userMemorized[list]), text);
}

void Settings::AddMemorizedMaint(int list, std::string_view text) {
    if (list < 0 || list >= kMaintListCount) {
        Trap("User index error - AddMemorizedMaint", list, 0);
        return;
    }
    platform::MutexLock lock(mutex_);
    AddToMemorizedList(ViewOf(saved_->users.maintMemorized[list]), text);
}

void Settings::AddMemorizedInitial(std::string_view text) {
    platform::MutexLock lock(mutex_);
    AddToMemorizedList(ViewOf(saved_->users.initials), text);
}

void Settings::DeleteMemorizedUser(int list, int entry) {
    if (list < 0 || list >= kUserListCount) {
        Trap("User index error - DeleteMemorizedUser", list, 0);
        return;
    }
    if (entry < 0 || entry >= kMemorizedListEntries) {
        Trap("Memorized index error - DeleteMemorizedUser", entry, 0);
        return;
    }
    bool unused = false;
    {
        platform::MutexLock lock(mutex_);
        unused = !EmptyUsedEntry(ViewOf(saved_->users.userMemorized[list]), entry);
    }
    if (unused) Trap("Deleting unused entry - DeleteMemorizedUser", entry, 0);
}

void Settings::DeleteMemorizedMaint(int list, int entry) {
    if (list < 0 || list >= kMaintListCount) {
        Trap("User index error - DeleteMemorizedMaint", list, entry);
        return;
    }
    if (entry < 0 || entry >= kMemorizedListEntries) {
        Trap("Memorized index error - DeleteMemorizedMaint", entry, entry);
        return;
    }
    bool unused = false;
    {
        platform::MutexLock lock(mutex_);
        unused = !EmptyUsedEntry(ViewOf(saved_->users.maintMemorized[list]), entry);
    }
    if (unused) Trap("Deleting unused entry - DeleteMemorizedMaint", entry, entry);
}

void Settings::DeleteMemorizedInitial(int entry) {
    if (entry < 0 || entry >= kMemorizedListEntries) {
        Trap("Memorized index error - DeleteMemorizedInitial", entry, 0);
        return;
    }
    bool unused = false;
    {
        platform::MutexLock lock(mutex_);
        unused = !EmptyUsedEntry(ViewOf(saved_->users.initials), entry);
    }
    if (unused) Trap("Deleting unused entry - DeleteMemorizedInitial", entry, 0);
}

void Settings::ClearMemorizedList(MemorizedListKind kind, int list) {
    if (!IsMemorizedList(kind, list)) return Trap("User index error - ClearMemorizedList", list, 0);
    platform::MutexLock lock(mutex_);
    core::ClearMemorizedList(MemorizedListOf(saved_->users, kind, list));
}

void Settings::SortMemorizedList(MemorizedListKind kind, int list) {
    if (!IsMemorizedList(kind, list)) return Trap("User index error - SortMemorizedList", list, 0);
    platform::MutexLock lock(mutex_);
    core::SortMemorizedList(MemorizedListOf(saved_->users, kind, list));
}

std::optional<BarcodeTranslation> Settings::TranslateBarcode(std::string_view text) const {
    BarcodeLookups lookups;
    lookups.userName = [this](int field) { return GetUserName(field); };
    lookups.barcodeText = [this](std::string_view code) -> std::optional<std::string> {
        const int index = FindBarCodeText(code);
        if (index < 0) return std::nullopt;
        const BarcodeTextRecord entry = GetBarCodeText(index);
        return std::string(TextOf(entry.text));
    };
    return core::TranslateBarcode(text, GetBarcodeSetupData(), lookups);
}

// ---- setup lock ----

bool Settings::SetupLocked() const {
    platform::MutexLock lock(mutex_);
    return setupLocked_;
}

void Settings::ApplySetupLockFromProtection() {
    platform::MutexLock lock(mutex_);
    setupLocked_ = saved_->setup.PasswordProtection != 0;
}

int Settings::CheckSetupLock(SetupUnlockDialog& dialog, int keepKeyboard) {
    if (!SetupLocked()) return 0;
    if (lockControls_) lockControls_->SetInputPanel(true);
    dialog.Show();
    if (keepKeyboard == 0) {
        if (lockControls_) lockControls_->SetInputPanel(false);
        shell_.Repaint();
    }
    if (SetupLocked()) return 1;
    if (lockControls_) lockControls_->EnableLockSetupMenuItem(true);
    return 0;
}

int Settings::CheckSetupPassword(std::string_view entry) const {
    std::string password;
    std::string serial;
    {
        platform::MutexLock lock(mutex_);
        password = std::string(TextOf(saved_->setup.SetupPassword));
        serial = std::string(TextOf(saved_->setup.UnitSerialNumber));
    }
    return SetupEntryUnlocks(entry, password, serial, accounts_) ? 1 : 0;
}

bool Settings::TryUnlockSetup(std::string_view entry) {
    if (CheckSetupPassword(entry) == 0) return false;
    platform::MutexLock lock(mutex_);
    setupLocked_ = false;
    return true;
}

void Settings::LockSetup() {
    {
        platform::MutexLock lock(mutex_);
        setupLocked_ = true;
    }
    if (lockControls_) lockControls_->EnableLockSetupMenuItem(false);
    shell_.MessageBox("The Setup Parameters are now password protected.", "Lock Setup Parameters",
                      platform::BoxButtons::Ok, platform::BoxIcon::Warning);
}

}  // namespace core
