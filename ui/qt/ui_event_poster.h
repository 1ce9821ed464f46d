#pragma once

#include <functional>

#include "platform/ui_events.h"
#include "ui/qt/thread_mailbox.h"

namespace ui {

// Device callbacks' events (the RF trigger, a scanner read) handed to the window thread in the order
// posted; the handler runs there. PostUiEvent may be called from any thread and returns at once. Made on
// the window thread.
class QtUiEventPoster final : public platform::UiEventPoster {
  public:
    using Handler = std::function<void(const platform::UiEvent&)>;

    // Set before the devices start.
    void SetHandler(Handler handler) { handler_ = std::move(handler); }
    bool PostUiEvent(const platform::UiEvent& event) override {
        return mailbox_.Post([this, event] {
            if (handler_) handler_(event);
        });
    }

  private:
    Handler handler_;
    ThreadMailbox mailbox_;
};

}  // namespace ui
