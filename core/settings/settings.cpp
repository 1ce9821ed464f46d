#include "core/settings/settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/records/record_layout.h"
#include "core/settings/unit_serial_number.h"

namespace core {

namespace {

// The position is the field index used throughout: 0-6 are the user fields, 7 is Status and 8 is
// Consist. ApplyLoadFixUps writes the last two by these numbers.
constexpr const char* kDefaultFieldNames[kUserFieldNameCount] = {"User 1", "User 2", "User 3", "User 4", "User 5",
                                                                 "User 6", "User 7", "Status", "Consist"};

// The trailing blanks are part of the text. The list compares whole texts, so the same letters
// without the blanks would count as another entry.
constexpr const char* kDefaultInitials[] = {"UP  ", "NS  ", "KMR ", "BN  ", "BNSF",
                                            "DWQX", "UTLX", "ETTX", "CN  ", "CP  "};

constexpr const char* kReportColumnNames[kReportColumnCount] = {
    "Vehicle ID", "Time Read",    "Type",   "Maint 1",   "Maint 2", "User 1",  "User 2",
    "User 3",     "User 4",       "User 5", "User 6",    "User 7",  "Status",  "Consist",
    "Comments",   "Manual Entry", "Track",  "Spot Name", "Spot",    "Position"};

// The loading edition's names of User 1 to User 7; its yes/no fields (User 2, 4, 5, 6) offer "Yes" and "No".
constexpr const char* kCode6FieldNames[7] = {"Load Time", "Ok Load", "Reason No",  "AntiFreeze",
                                             "Dust",      "Loaded",  "Destination"};
// List numbers start at 0, so 1 is the list of User 2, "Ok Load".
constexpr int kCode6YesNoLists[] = {1, 3, 4, 5};

constexpr const char* kNoHostAddress = "000.000.000.000";

// A server given as a dotted address goes to the address field, any other text to the name field: a
// setup holds one or the other, not both.
void SetServer(FtpSetupRecord& ftp, const std::string& server) {
    const bool dotted = !server.empty() && server.find_first_not_of("0123456789.") == std::string::npos;
    SetText(ftp.serverName, dotted ? "" : server.c_str());
    SetText(ftp.ipAddress, dotted ? server.c_str() : "");
}

// The result is a view into text and must not outlive it. A text of n characters or fewer comes
// back whole.
std::string_view LastChars(std::string_view text, std::size_t n) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}

}  // namespace

Settings::Settings(const OptionsRecord& options, Diagnostics& diagnostics, platform::Shell& shell,
                   StoreFiles& storeFiles, MakerAccounts accounts, const platform::UnitIdSource& unitId)
    : options_(options),
      diagnostics_(diagnostics),
      accounts_(std::move(accounts)),
      unitId_(unitId),
      image_(storeFiles),
      readers_(diagnostics, storeFiles),
      caFiles_(accounts_.smtpCaFile, accounts_.ftpCaFile),
      tls_(accounts_),
      memorized_(diagnostics, image_),
      barcodes_(diagnostics, image_),
      lock_(image_, accounts_, shell),
      ftpStatus_(diagnostics) {
    ApplyFirstStartDefaults();
    SetBuiltInTables();
}

void Settings::SetTrackHooks(SettingsTrackHooks* hooks) { trackHooks_ = hooks; }

LogSettings Settings::GetLogSettings() const {
    LogSettings log;
    log.showDebugMessages = options_.ShowDebugMessages != 0;
    log.generateOemTagDataFile = options_.GenerateOemTagDataFile != 0;
    log.customerCode = options_.CustomerCode;
    image_.Read([&](const SettingsImage& image) {
        log.oemStatusFolder = std::string(TextOf(image.setup.OemStatusFolder));
        log.unitSerialNumber = std::string(TextOf(image.setup.UnitSerialNumber));
        log.readerIdentifier = std::string(TextOf(image.setup.ReaderIdentifier));
    });
    return log;
}

void Settings::Save() { image_.Save(); }

void Settings::Trap(std::string_view text, int index1, int index2) const {
    diagnostics_.DataTrap(text, index1, index2);
}

// ---- start-up and the option file ----

std::string Settings::ReaderIdentifierFromUnit() const {
    // Both a unit without device services and a failed read of its ID give an empty identifier;
    // neither is treated as an error.
    if (options_.NoDeviceServices) return {};
    const std::optional<platform::UnitId> id = unitId_.ReadUnitId();
    if (!id) return {};
    // LastChars gives a view of its argument, so the characters are copied into a string within
    // the same statement.
    return std::string(LastChars(UnitSerialNumberOf(*id), 4));
}

void Settings::ApplySetupDefaults() {
    const std::string readerIdentifier = ReaderIdentifierFromUnit();
    image_.Change([&](SettingsImage& image) {
        SetupRecord& s = image.setup;
        std::memset(&s, 0, sizeof s);
        SetText(s.DefaultInitials, "KMR ");
        SetText(s.DefaultOrientation, "West - East");
        s.LastVehicleIndex = -1;
        s.RunTimeBytes[0] = 1;
        s.RunTimeBytes[1] = 1;
        SetText(s.ReaderIdentifier, readerIdentifier.c_str());
        s.ClockSource = 2;
    });
}

void Settings::ApplyFirstStartDefaults() {
    ApplySetupDefaults();
    image_.Change([&](SettingsImage& image) {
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
    });
    lock_.ApplySetupLockFromProtection();  // the defaults ask for no protection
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
    image_.Change([](SettingsImage& image) {
        UsersRecord& users = image.users;
        for (int i = 0; i < 7; ++i) SetText(users.fieldNames[i], kCode6FieldNames[i]);
        for (int list : kCode6YesNoLists) {
            AddToMemorizedList(ViewOf(users.userMemorized[list]), "Yes");
            AddToMemorizedList(ViewOf(users.userMemorized[list]), "No");
        }
    });
}

void Settings::ApplyCode9FtpSetup() {
    // Without a site account in the accounts file there is nothing to send to, so the setup is not enabled.
    if (accounts_.siteFtpServer.empty()) return;
    image_.Change([&](SettingsImage& image) {
        FtpSetupRecord& ftp = image.ftp[1];
        ftp.enabled = 1;
        SetServer(ftp, accounts_.siteFtpServer);
        SetText(ftp.userName, accounts_.siteFtpUser.c_str());
        SetText(ftp.password, accounts_.siteFtpPassword.c_str());
        if (TextOf(ftp.port).empty()) SetText(ftp.port, "21");
    });
}

void Settings::ApplyLoadFixUps(int version) {
    image_.Change([&](SettingsImage& image) {
        SetupRecord& s = image.setup;
        SetText(image.users.fieldNames[7], "Status");
        SetText(image.users.fieldNames[8], "Consist");
        if (version <= 6) {
            s.PasswordProtection = 0;
            SetText(s.SetupPassword, "");
            s.ClockSource = 2;
        }
        if (version < 10) s.ConnectionIndex = 0;
        if (version <= 40) s.VehicleReaderEnabled = 0;
        if (version < 42) SetText(s.CurrentYard, "");
        if (version < 43) s.AfterCurrentYard = 0;
    });
    // Files of version 6 and older had no protection, which the fix-up above has switched off.
    lock_.ApplySetupLockFromProtection();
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
    image_.Change([](SettingsImage& image) {
        image.setup.RunTimeBytes[0] = 0;
        image.setup.RunTimeBytes[1] = 0;
    });
}

void Settings::UpdateUnitSerialNumber() {
    if (!options_.NoDeviceServices) {
        const std::optional<platform::UnitId> id = unitId_.ReadUnitId();
        const std::string serial = id ? UnitSerialNumberOf(*id) : std::string();
        image_.Change([&](SettingsImage& image) { SetText(image.setup.UnitSerialNumber, serial.c_str()); });
    }
    Save();
}

SettingsImage Settings::GetSettingsImage() const {
    return image_.Read([](const SettingsImage& image) { return image; });
}

void Settings::SetSettingsImage(const SettingsImage& image) {
    image_.Change([&](SettingsImage& saved) { saved = image; });
}

// ---- whole records ----

SetupRecord Settings::GetSetupRecord() const { return CopyOf(&SettingsImage::setup); }
void Settings::UpdateSetupRecord(const SetupRecord& record) { Store(&SettingsImage::setup, record, true); }

void Settings::SetLastVehicleIndex(std::int32_t index) {
    image_.Change([&](SettingsImage& image) { image.setup.LastVehicleIndex = index; });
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
    return image_.Read([&](const SettingsImage& image) { return image.ftp[index]; });
}

void Settings::UpdateFTPSetupData(int index, const FtpSetupRecord& record) {
    if (index < 0 || index >= kFtpSetupCount) {
        Trap("Index error - UpdateFTPSetupData", index, 0);
        return;
    }
    image_.Change([&](SettingsImage& image) { image.ftp[index] = record; });
    Save();
}

std::string Settings::GetUserName(int field) const {
    if (field == 9) return "Maint1";
    if (field == 10) return "Maint2";
    if (field < 0 || field > 10) {
        Trap("User index error - GetUserName", field, 0);
        field = 0;
    }
    return image_.Read([&](const SettingsImage& image) { return std::string(TextOf(image.users.fieldNames[field])); });
}

void Settings::UpdateUserName(int field, std::string_view name) {
    if (field < 0 || field >= kUserFieldNameCount) {
        Trap("User index error - UpdateUserName", field, 0);
        return;
    }
    const std::string text(name);
    image_.Change([&](SettingsImage& image) { SetText(image.users.fieldNames[field], text.c_str()); });
    Save();
}

int Settings::FindUserName(std::string_view name) const {
    return image_.Read([&](const SettingsImage& image) {
        for (int i = 0; i < kUserFieldNameCount; ++i) {
            if (TextOf(image.users.fieldNames[i]) == name) return i;
        }
        return -1;
    });
}

}  // namespace core
