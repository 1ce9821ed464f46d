#pragma once

#include <atomic>

#include "comm/connection_manager.h"
#include "comm/host_link.h"
#include "comm/scheduler_ports.h"
#include "comm/tcp_transfer.h"
#include "comm/worker_thread.h"
#include "core/logs/diagnostics.h"
#include "core/queues/output_queue.h"
#include "platform/clock.h"

namespace comm {

// Told when the host software has acknowledged a file (the valve edition's entry screen shows "Message Sent
// Ok"). Called on the TCP sender's worker thread, before the message is removed; it must return at once
// (post a repaint, never show a box).
class HostSentListener {
  public:
    virtual ~HostSentListener() = default;
    virtual void HostMessageSent(const core::MessageTicket& ticket) = 0;
};

// The TCP sender: one worker thread, shared by the host link (types 6 and 8) and the network tag transmit
// (type 24), with one connection and one transfer start time that the watchdog watches.
//
// Every second the scheduler calls StartEverySecond on the main thread: while the thread runs, a transfer
// that has run longer than a minute is shut down; otherwise, when host link messages are queued, a thread
// sends them (files first, then tests); when only network tag messages are, a thread sends those and then
// any test messages. A message sent (0) or given up (8) is finished by its ticket; any other result leaves it
// for the next thread, a second later.
class TcpSender {
  public:
    // Everything referenced must outlive the sender.
    TcpSender(core::OutputQueue& queue, ConnectionManager& connections, HostLink& hostLink,
              const platform::Clock& clock, core::Diagnostics& diagnostics);
    // Ends a blocked transfer and joins the thread.
    ~TcpSender();
    TcpSender(const TcpSender&) = delete;
    TcpSender& operator=(const TcpSender&) = delete;

    // Null: type 24 messages stay queued. Set before the first start.
    void SetNetworkTagTransmit(NetworkTagTransmit* transmit) { network_ = transmit; }
    // Null: nobody is told. Any thread.
    void SetHostSentListener(HostSentListener* listener) { hostSent_.store(listener, std::memory_order_release); }

    void StartEverySecond();
    bool Busy() const { return worker_.Busy(); }
    // True when messages that this sender can send are queued, whatever their age.
    bool HasQueuedWork() const;
    // Program end: the running thread sends nothing more and its blocked call is ended.
    void Shutdown();

  private:
    void RunHostLinkBody();
    void RunNetworkTagBody();
    template <typename Send>
    void SendEach(int messageType, Send send);

    core::OutputQueue& queue_;
    ConnectionManager& connections_;
    HostLink& hostLink_;
    NetworkTagTransmit* network_ = nullptr;
    std::atomic<HostSentListener*> hostSent_{nullptr};
    TcpTransfer transfer_;
    std::atomic<bool> stopping_{false};
    WorkerThread worker_;  // last: destroyed (joined) before what its thread uses
};

}  // namespace comm
