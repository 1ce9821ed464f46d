#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/ui_events.h"

namespace ui {

// Device callbacks' events (the RF trigger, a scanner read) posted to the window thread as Qt events, in
// the order posted; the target's handler runs on the window thread. PostUiEvent may be called from any
// thread and returns at once.
class QtUiEventPoster final : public platform::UiEventPoster {
  public:
    using Handler = std::function<void(const platform::UiEvent&)>;
    QtUiEventPoster();
    ~QtUiEventPoster() override;

    void SetHandler(Handler handler);
    bool PostUiEvent(const platform::UiEvent& event) override;

  private:
    class Receiver;
    Receiver* receiver_;  // lives on the window thread
};

}  // namespace ui
