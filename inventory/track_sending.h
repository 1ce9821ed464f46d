#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "inventory/inventory_context.h"
#include "platform/status.h"

namespace inventory {

// The send settings of a track that "Send Track Inventory" shows and stores.
struct TrackSendChoices {
    std::uint8_t orientation = 0;  // 0: no choice, the track keeps its orientation
    bool sendT94 = false;
    bool sendEdiText = false;
    bool sendExcelText = false;
    bool sendEmail = false;
    bool sendFtp = false;
    bool sendMakerFtp = false;
    bool sendHost = false;
    bool deleteAfterSending = false;
};

// "Send Track Inventory": the tracks it offers and its Send, which stores the chosen orientation and send
// settings in the track and asks the transmission port to send the track. A Send without a way of sending is
// refused. User-interface thread only.
class TrackSending {
  public:
    explicit TrackSending(InventoryContext& context);

    // Opens the dialog on sendTrack (-1, or a track not in use: the first listed track).
    SendDialogOutcome OpenDialog(int sendTrack);

    // The "All" choice (customer code 17) after its question was answered Yes: the all-tracks check and
    // its dialog, which belong to the report layer. Unset: the choice only closes the dialog.
    void SetOfferSendAll(std::function<void()> offer) { offerSendAll_ = std::move(offer); }
    void OfferSendAll() const;

    // Whether the list starts with "All" (customer code 17).
    bool OffersAllTracks() const;
    // The in-use tracks' names, sorted.
    std::vector<std::string> TrackNames() const;
    // sendTrack when it is in use, else the first listed track; -1 (logged) when no track is in use.
    int FirstShown(int sendTrack) const;
    int FindTrack(const std::string& name) const;
    std::string TrackName(int track) const;
    TrackSendChoices ChoicesOf(int track) const;

    // Stores the choices in the track and sends it; refused (nothing stored) without a way of sending.
    platform::Status Send(int track, const TrackSendChoices& choices);
    void TrackMissing();
    void ClosedAfterRefusals();

  private:
    InventoryContext& context_;
    std::function<void()> offerSendAll_;
};

}  // namespace inventory
