#pragma once

#include <string>

#include "core/records/output_message.h"
#include "platform/shell.h"

namespace core {
class Diagnostics;
class OutputQueue;
class Settings;
class TrackTables;
}  // namespace core

namespace ui {

inline constexpr char kMessageStatusDialogName[] = "Message Status";

namespace message_status {
inline constexpr char kShow[] = "Show";  // choosing one of its buttons answers with this name
inline constexpr char kShowSent[] = "Show Sent";
inline constexpr char kShowNotSent[] = "Show Not Sent";
inline constexpr char kToSend[] = "Messages to send";
inline constexpr char kMessages[] = "Messages";
inline constexpr char kReturn[] = "Return";
}  // namespace message_status

// One row of the message status list: its cells in the order of the columns.
struct MessageStatusRow {
    std::string track, type, sent, time, destination, fileName;
};

// "Message Status": the history of the messages queued, newest first, sent or not sent as the setup's
// ShowSentMessages chooses (any other value shows both), and the count still to send; choosing "Show Sent"
// or "Show Not Sent" stores the choice. Until "Return". User-interface thread only.
class MessageStatusDialog {
  public:
    // The parts it uses; each must outlive the dialog.
    struct Parts {
        core::Diagnostics& diagnostics;
        core::Settings& settings;
        const core::TrackTables& tracks;
        core::OutputQueue& queue;
        platform::Shell& shell;
    };
    explicit MessageStatusDialog(const Parts& parts) : parts_(parts) {}

    void ShowMessageStatus();
    // "Delete Pending Messages": every message still queued is dropped.
    void DeletePendingMessages();

    // The row of a status record as the list shows it (the track's name read from the working tracks).
    MessageStatusRow Row(const core::MessageStatusRecord& record) const;
    platform::DialogRequest Request() const;

  private:
    Parts parts_;
};

}  // namespace ui
