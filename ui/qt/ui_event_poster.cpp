/*
 * Delivers device events through Qt's event queue: PostUiEvent wraps a copy in a DeviceEvent, and
 * the event loop of the thread that made the poster passes it to the receiver's handler.
 */
#include "ui/qt/ui_event_poster.h"

#include <QCoreApplication>

namespace ui {

namespace {

// A user event type of its own, so that no other event is taken for a device's.
const QEvent::Type kDeviceEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class DeviceEvent final : public QEvent {
  public:
    explicit DeviceEvent(const platform::UiEvent& event) : QEvent(kDeviceEventType), event_(event) {}
    const platform::UiEvent& Event() const { return event_; }

  private:
    platform::UiEvent event_;
};

}  // namespace

class QtUiEventPoster::Receiver final : public QObject {
  public:
    Handler handler;

  protected:
    bool event(QEvent* event) override {
        if (event->type() != kDeviceEventType) return QObject::event(event);
        // Without a handler the event is dropped, yet still counts as handled.
        if (handler) handler(static_cast<DeviceEvent*>(event)->Event());
        return true;
    }
};

QtUiEventPoster::QtUiEventPoster() : receiver_(new Receiver) {}

QtUiEventPoster::~QtUiEventPoster() {
    // Events still queued are discarded and do not reach the handler.
    QCoreApplication::removePostedEvents(receiver_, kDeviceEventType);
    delete receiver_;
}

void QtUiEventPoster::SetHandler(Handler handler) { receiver_->handler = std::move(handler); }

bool QtUiEventPoster::PostUiEvent(const platform::UiEvent& event) {
    // Qt takes ownership and deletes the event after delivery, so it must come from the heap.
    QCoreApplication::postEvent(receiver_, new DeviceEvent(event));
    return true;
}

}  // namespace ui
