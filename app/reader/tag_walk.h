#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window/window_ports.h"

namespace platform {
class SimulatedRfid;
}

namespace app {

// The tags a desktop clerk walks past: one line per trigger pull, each holding the TAGs (as the read command
// writes them) that answer that pull. Blank lines and lines starting with '#' are skipped.
class TagWalk {
  public:
    using Group = std::vector<std::vector<std::uint8_t>>;

    // The walk in that text; nothing, with the fault (and its line number) in error, for a line that is not
    // a list of tags.
    static std::optional<TagWalk> Parse(std::string_view text, std::string& error);
    // The walk in that file (at most 1 MiB); nothing with the fault when it cannot be read or parsed.
    static std::optional<TagWalk> Load(const std::filesystem::path& file, std::string& error);

    // The next pull's tags; empty once the walk is over (the reader then finds no tag).
    Group Next();
    std::size_t Left() const { return groups_.size() - next_; }

  private:
    std::vector<Group> groups_;
    std::size_t next_ = 0;
};

// The window's handheld with a walk of tags: each trigger pull first brings the walk's next group into the
// simulated reader's field (what an earlier pull left unread has passed by); everything else is the
// handheld's own. Window thread only; the inputs and the reader must outlive it.
class TagWalkInputs final : public ui::HandheldInputs {
  public:
    TagWalkInputs(ui::HandheldInputs& inputs, platform::SimulatedRfid& rfid, TagWalk walk)
        : inputs_(inputs), rfid_(rfid), walk_(std::move(walk)) {}

    void TriggerDown() override;
    void TriggerUp() override { inputs_.TriggerUp(); }
    void ScannerDown() override { inputs_.ScannerDown(); }
    void ScannerUp() override { inputs_.ScannerUp(); }
    ui::ReadDisplay ReadState() const override { return inputs_.ReadState(); }
    void EndReadDisplay() override { inputs_.EndReadDisplay(); }
    bool ScannerOpen() const override { return inputs_.ScannerOpen(); }
    ui::BarcodeView LastBarcode() const override { return inputs_.LastBarcode(); }
    ui::VehicleReaderView VehicleReader() const override { return inputs_.VehicleReader(); }
    devices::GpsStatus Gps() const override { return inputs_.Gps(); }

  private:
    ui::HandheldInputs& inputs_;
    platform::SimulatedRfid& rfid_;
    TagWalk walk_;
};

}  // namespace app
