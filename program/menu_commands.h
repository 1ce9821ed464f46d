#pragma once

// The command ids of the main window: the pop-up menus of the status screens and the menu bar. The window
// sends them, the headless script's "menu" command takes them, and program::Device::RunMenuCommand runs
// those the program has.
namespace program::menu {

inline constexpr int kClose = 1;  // Ctrl+Q: the window closes without the quit sequence

// The pop-up menus of the status screens.
inline constexpr int kStartTrackInventory = 1000;
inline constexpr int kEndTrack1Inventory = 1001;
inline constexpr int kManuallyEnterTagInfo = 1002;
inline constexpr int kDisplayPreviousTag = 1003;
inline constexpr int kDisplayNextTag = 1004;
inline constexpr int kUserFields = 1005;
inline constexpr int kSystemMaintFields = 1006;
inline constexpr int kDeleteTagData = 1007;
inline constexpr int kComments = 1008;
inline constexpr int kEndTrack2Inventory = 1009;
inline constexpr int kAssignToSpot = 1010;
inline constexpr int kDisplayLastVehicleTag = 1011;
inline constexpr int kDisplayCurrentActiveTrack = 1012;
inline constexpr int kDisplayLastSpotTag = 1013;
inline constexpr int kDisplayLastBarcode = 1014;
inline constexpr int kDisplayAbout = 1015;  // no menu item; the About screen
inline constexpr int kDisplayAllDynamicTagData = 1016;
inline constexpr int kDisplayGpsCoordinates = 1017;
inline constexpr int kFirstSiteEntry = 1018;  // 1018 to 1022: the site editions' manual entry dialogs
inline constexpr int kLastSiteEntry = 1022;
inline constexpr int kManuallyEnterVehicleId = 1018;  // the site editions' vehicle entry
inline constexpr int kManuallyEnterStation = 1019;
inline constexpr int kManuallyEnterLoadingBay = 1020;  // the loading bay, or the fuel crane
inline constexpr int kManuallyEnterGallons = 1021;
inline constexpr int kManuallyEnterValveId = 1022;
inline constexpr int kSerialNumbers = 1023;
inline constexpr int kStartCollectingSerials = 1026;
inline constexpr int kEndSerialCollecting = 1027;
inline constexpr int kSendTagViaBluetooth = 1028;
inline constexpr int kSendTagViaNetwork = 1029;

// The menu bar: File.
inline constexpr int kQuit = 40015;
inline constexpr int kAbout = 40048;
inline constexpr int kSendCommLog = 40044;
inline constexpr int kSendMaintLog = 40045;
inline constexpr int kSendTestHostMessage = 40087;
inline constexpr int kSendTestEmail = 40088;
inline constexpr int kSendTestFtpFile = 40089;
// Setup.
inline constexpr int kTrackSetup = 40041;
inline constexpr int kCommunicationsSetup = 40069;
inline constexpr int kContactInformation = 40043;
inline constexpr int kDefaultValues = 40026;
inline constexpr int kEnableVehicleReader = 40100;
inline constexpr int kMemorizedDataMaintenance = 40042;
inline constexpr int kPortableReaderIdentifier = 40064;
inline constexpr int kUserFieldNamesSetup = 40025;
inline constexpr int kBarcodeSetup = 40057;
inline constexpr int kBarcodeTextTranslation = 40058;
inline constexpr int kLockSetupParameters = 40074;
inline constexpr int kSetupPassword = 40071;
inline constexpr int kOemFolderSetup = 40052;
// The PC's setup file loaded while the program runs (the device's menu resource has no number for it).
inline constexpr int kLoadSetupFile = 40101;
// Inventory.
inline constexpr int kViewTrackInventory = 40032;
inline constexpr int kMoveTrackInventory = 40051;
inline constexpr int kSendTrackInventory = 40040;
inline constexpr int kSendAllTrackInventory = 40080;
inline constexpr int kSendDwqxTagLog = 40082;
inline constexpr int kFindRailVehicle = 40047;
inline constexpr int kDeleteAllTrackInventory = 40035;
// View.
inline constexpr int kLastTagRead = 40046;
inline constexpr int kMessageStatus = 40050;
inline constexpr int kDeletePendingMessages = 40078;
inline constexpr int kViewCommLog = 40023;
inline constexpr int kViewMaintLog = 40024;

}  // namespace program::menu
