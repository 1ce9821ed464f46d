#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/logs/diagnostics.h"
#include "core/records/options_record.h"
#include "core/records/settings_records.h"
#include "core/saves/store_files.h"
#include "core/settings/barcode_translation.h"
#include "core/settings/ftp_setup_status.h"
#include "core/settings/maker_accounts.h"
#include "core/settings/memorized_lists.h"
#include "core/settings/settings_image_store.h"
#include "core/settings/setup_lock.h"
#include "core/settings/tls_choices.h"
#include "core/settings/trusted_ca_files.h"
#include "core/settings/vehicle_reader_tables.h"
#include "platform/mutex.h"
#include "platform/shell.h"
#include "platform/unit_id.h"

namespace core {

// The parts of the first-start defaults and of the option-file fix-ups that belong to the track tables
// and the site editions; the program plugs them in. Called on the user-interface thread, never while the
// settings are locked (the hooks may call back into the settings).
class SettingsTrackHooks {
  public:
    virtual ~SettingsTrackHooks() = default;
    // First start of customer code 9: tracks 0-6 in use as "1" to "7" with AEM Site "DUNRO%02d" of 1 to 7,
    // orientation 3, sending by FTP as T94, deleting after sending and sending automatically.
    virtual void PrepareCode9Tracks() = 0;
    // Option file older than version 12 under customer code 9: every track in use whose name is a number
    // from 1 to 7 gets the AEM Site "DUNRO%02d" of that number.
    virtual void ConvertCode9TrackSites() = 0;
    // Customer codes 12 to 15: the site edition prepares its track table.
    virtual void PrepareSiteEditionTracks(int customerCode) = 0;
};

// The store's settings: the fixed options of the edition, the saved setup records, the built-in tables
// and the run-time state beside them, with the first-start defaults. The parts of one concern each (the
// memorized lists, the barcode texts, the setup lock, the FTP status, the vehicle readers' tables, the
// certificate authority files and the TLS choices) are reached through their accessors.
//
// Threads: worker threads take copies through the getters while the user-interface thread updates; every
// record is guarded by one lock and copied in and out, so a worker sees either the old or the new record,
// never a mix. Updates, the defaults, the lock operations and the loading interface are for the
// user-interface thread. No call into the diagnostics, the shell, the store files or the hooks is made
// while the lock is held, so all of them may call back into the settings.
class Settings final : public LogSettingsSource {
  public:
    // The options are copied and never change afterwards. Everything referenced must outlive the
    // settings. The records start with the first-start defaults and the built-in tables.
    Settings(const OptionsRecord& options, Diagnostics& diagnostics, platform::Shell& shell, StoreFiles& storeFiles,
             MakerAccounts accounts, const platform::UnitIdSource& unitId);

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Wiring done once by the program before the store is loaded (null: not plugged in).
    void SetTrackHooks(SettingsTrackHooks* hooks);

    LogSettings GetLogSettings() const override;

    // ---- start-up and the option file ----

    // The settings part of the first-start defaults: setup record (with the reader identifier from the
    // unit serial number), users record, e-mail, FTP, contact, host, barcode, barcode texts, Bluetooth and
    // network tag setups, report columns; customer code 6 field names; customer code 9 FTP setup 2 from
    // the site account. The setup is not locked afterwards. Then the track hooks of customer codes 9 and
    // 12 to 15, so the track tables' own defaults must have been applied before this call. Saves nothing.
    void ApplyFirstStartDefaults();

    // The fix-ups after "option.ads" of the given version has been read into the settings: Status and
    // Consist names, the conversions of older versions, SetupLocked from PasswordProtection, the customer
    // code 6, 9 and 12 to 15 adjustments (track parts through the hooks). Saves nothing.
    void ApplyLoadFixUps(int version);

    // Maker's FTP and e-mail setups, the reader data and the frequency table, set at every start.
    void SetBuiltInTables();
    // The two run-time bytes of the setup record are cleared at every start.
    void ClearRunTimeBytes();

    // Asks the unit id (unless NoDeviceServices), stores the serial number (empty when the id cannot be
    // read; unchanged with NoDeviceServices) and saves the setup record. Run at the first scheduler tick.
    void UpdateUnitSerialNumber();

    // Every saved block, for the option file code. SetSettingsImage stores without saving.
    SettingsImage GetSettingsImage() const;
    void SetSettingsImage(const SettingsImage& image);

    // ---- whole records ----

    const OptionsRecord& GetOptionsRecord() const { return options_; }
    // Read once at start from the data folder; never changes afterwards (any thread).
    // The accounts as the program started with them; the certificate authority files of the mail server and
    // of the FTP servers may change since (CaFiles).
    const MakerAccounts& GetMakerAccounts() const { return accounts_; }
    // The certificate authority files in use, as the setups last set them.
    TrustedCaFiles& CaFiles() { return caFiles_; }
    const TrustedCaFiles& CaFiles() const { return caFiles_; }
    // The TLS choices of the mail and FTP servers, as the setups last set them.
    TlsChoices& Tls() { return tls_; }
    const TlsChoices& Tls() const { return tls_; }

    SetupRecord GetSetupRecord() const;
    void UpdateSetupRecord(const SetupRecord& record);  // saves
    // The newest vehicle in read order changes with every vehicle stored; it reaches "option.ads" with the
    // file's next save (the vehicle file load repairs a stale value from the read-order links).
    void SetLastVehicleIndex(std::int32_t index);  // not saved by itself

    UsersRecord GetUsersRecord() const;
    void UpdateUsersRecord(const UsersRecord& record);  // saves

    EmailSetupRecord GetEmailSetupData() const;
    void UpdateEmailSetupData(const EmailSetupRecord& record);  // saves
    EmailSetupRecord GetMakerEmailSetupData() const;

    ContactInformation GetContactInformation() const;
    void UpdateContactInformation(const ContactInformation& record);  // saves

    HostSetupRecord GetHostSetupData() const;
    void UpdateHostSetupData(const HostSetupRecord& record);  // saves

    DeviceNetworkIdentity GetDeviceNetworkIdentity() const;
    void UpdateDeviceNetworkIdentity(const DeviceNetworkIdentity& record);  // saves

    BarcodeSetupRecord GetBarcodeSetupData() const;
    void UpdateBarcodeSetupData(const BarcodeSetupRecord& record);  // saves

    FtpSetupRecord GetMakerFTPSetupData() const;

    BluetoothTagSetup GetBluetoothTagSetup() const;
    void UpdateBluetoothTagSetup(const BluetoothTagSetup& record);  // not saved by itself
    NetworkTagSetup GetNetworkTagSetup() const;
    void UpdateNetworkTagSetup(const NetworkTagSetup& record);  // not saved by itself

    ReportColumnList GetReportColumnList() const;
    void UpdateReportColumnList(const ReportColumnList& list);  // not saved by itself

    // ---- indexed records; a bad index is a Data Trap, getters then give entry 0, updates store nothing ----

    FtpSetupRecord GetFTPSetupData(int index) const;
    void UpdateFTPSetupData(int index, const FtpSetupRecord& record);  // saves

    // Field 0-6 User 1-7, 7 Status, 8 Consist, 9 "Maint1", 10 "Maint2".
    std::string GetUserName(int field) const;
    void UpdateUserName(int field, std::string_view name);  // fields 0-8; saves
    int FindUserName(std::string_view name) const;          // 0-8, or -1

    // ---- the parts of one concern each ----

    MemorizedLists& Memorized() { return memorized_; }
    const MemorizedLists& Memorized() const { return memorized_; }
    BarcodeTexts& Barcodes() { return barcodes_; }
    const BarcodeTexts& Barcodes() const { return barcodes_; }
    SetupLock& Lock() { return lock_; }
    const SetupLock& Lock() const { return lock_; }
    FtpSetupStatusTable& FtpStatus() { return ftpStatus_; }
    const FtpSetupStatusTable& FtpStatus() const { return ftpStatus_; }

    // ---- vehicle readers: their data and the frequency table ----

    VehicleReaderTables& Readers() { return readers_; }
    const VehicleReaderTables& Readers() const { return readers_; }

  private:
    void Save();
    template <typename T>
    T CopyOf(T SettingsImage::*member) const {
        return image_.Read([member](const SettingsImage& image) { return image.*member; });
    }
    template <typename T>
    void Store(T SettingsImage::*member, const T& record, bool save) {
        image_.Change([&](SettingsImage& image) { image.*member = record; });
        if (save) Save();
    }
    void Trap(std::string_view text, int index1, int index2) const;
    void ApplySetupDefaults();
    void ApplyCode6Fields();
    void ApplyCode9FtpSetup();
    std::string ReaderIdentifierFromUnit() const;

    const OptionsRecord options_;
    Diagnostics& diagnostics_;
    const MakerAccounts accounts_;
    const platform::UnitIdSource& unitId_;
    SettingsTrackHooks* trackHooks_ = nullptr;
    SettingsImageStore image_;
    VehicleReaderTables readers_;
    TrustedCaFiles caFiles_;
    TlsChoices tls_;
    MemorizedLists memorized_;
    BarcodeTexts barcodes_;
    SetupLock lock_;
    FtpSetupStatusTable ftpStatus_;

    // The maker's built-in setups (the saved blocks are in image_).
    mutable platform::Mutex mutex_;
    FtpSetupRecord makerFtp_ GUARDED_BY(mutex_){};
    EmailSetupRecord makerEmail_ GUARDED_BY(mutex_){};
};

}  // namespace core
