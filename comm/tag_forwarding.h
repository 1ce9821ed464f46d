#pragma once

#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "core/records/decoded_tag_record.h"
#include "core/saves/store_files.h"
#include "core/settings/settings.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/shell.h"
#include "tags/intake_ports.h"
#include "tags/tag_format.h"

namespace comm {

struct TagChannel;  // the texts and the message type of one way of forwarding

// Whether a forwarding asks the user first (unless the channel sends automatically) or goes without asking.
enum class ForwardPrompt { AskUnlessAutomatic, Forced };

// Forwarding of single tag reads to a Bluetooth-paired device or a device on the network. Each forwarded
// read becomes a one-line message file "BTTag %04d.txt" / "TCPIPTag %04d.txt" in the data folder and an
// output-queue entry (type 10 / 24) whose trackIndex carries the message number the acknowledgement
// names; the senders pick the entries up later.
//
// User-interface thread only (the question is a modal box). Everything referenced must outlive the object.
class TagForwarding final : public tags::TagForwarders {
  public:
    struct Parts {
        core::Diagnostics& diagnostics;
        const platform::DataFolder& folder;
        const platform::Clock& clock;
        platform::Shell& shell;
        core::Settings& settings;
        core::StoreFiles& storeFiles;
        core::OutputQueue& queue;
        const tags::TagFormatTable& formats;
    };

    explicit TagForwarding(const Parts& parts);

    TagForwarding(const TagForwarding&) = delete;
    TagForwarding& operator=(const TagForwarding&) = delete;

    // Does nothing unless the channel is enabled. Unless forced or the channel sends automatically, asks the
    // user first; No stops. Then writes the message file under the channel's message counter, advances the
    // counter (0 after 9999), saves the settings and queues the file.
    void ForwardTagBluetooth(const core::DecodedTagRecord& tag, ForwardPrompt prompt);
    void ForwardTagNetwork(const core::DecodedTagRecord& tag, ForwardPrompt prompt);

    // The tag intake's offer of every decoded AEI tag: interactive, Bluetooth first.
    void ForwardBluetoothTag(const core::DecodedTagRecord& tag) override {
        ForwardTagBluetooth(tag, ForwardPrompt::AskUnlessAutomatic);
    }
    void ForwardNetworkTag(const core::DecodedTagRecord& tag) override {
        ForwardTagNetwork(tag, ForwardPrompt::AskUnlessAutomatic);
    }

  private:
    // Asks the channel's question unless forced or automatic; true to go on.
    bool MayForward(const TagChannel& channel, ForwardPrompt prompt, std::uint8_t automatic);
    // Writes message number n of the channel; false (with the log line) when the file could not be written.
    bool WriteMessageFile(const TagChannel& channel, const core::DecodedTagRecord& tag, int n);
    void Queue(const TagChannel& channel, int n);

    Parts parts_;
};

}  // namespace comm
