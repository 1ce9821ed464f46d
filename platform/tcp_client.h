#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/mutex.h"

namespace platform {

// The step of a connection attempt that failed. The senders report each step with its own result code.
enum class TcpStep {
    kNone,     // connected
    kResolve,  // the host name gave no address
    kCreate,   // no socket could be created
    kBind,     // the socket could not be bound to a local address
    kConnect,  // refused, unreachable, timed out or shut down
};

struct TcpStatus {
    TcpStep failedStep = TcpStep::kNone;
    // errno of the failing call (ETIMEDOUT after the connect timeout, ECANCELED after Shutdown); for kResolve
    // the getaddrinfo code.
    int error = 0;

    bool ok() const { return failedStep == TcpStep::kNone; }
};

struct TcpReceived {
    std::string bytes;  // empty when the peer closed the connection or it was shut down
    int error = 0;      // errno when the receive failed
};

// A blocking TCP client connection, owned by one worker thread. The worker connects, sends, receives and
// closes; any other thread (the scheduler's watchdog on the main thread) may call Shutdown() to end the
// worker's blocked call. Shutdown() never closes the descriptor: closing a number another thread is using
// races with the next open that reuses it, so only the worker closes (Close() or the destructor), and the
// two are serialised so that a shutdown never reaches a descriptor opened after the close.
class TcpClient {
  public:
    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Worker thread. Resolves the host (a name, an IPv6 address or dotted IPv4; dotted groups are decimal
    // even with leading zeros, as the setup records store them: "010" is ten), creates a socket, binds it
    // to any local address and port 0 and connects within the timeout, trying each address of the name in
    // turn. A connection already open is closed first. After Shutdown() and until Close(), it fails with
    // ECANCELED.
    [[nodiscard]] TcpStatus Connect(std::string_view host, int port, std::chrono::milliseconds timeout);

    // Worker thread. Sends every byte (a blocking send may take several calls). Returns 0 or the errno
    // (ENOTCONN when not connected). Never raises SIGPIPE.
    [[nodiscard]] int Send(std::string_view bytes);

    // Worker thread. One receive of at most maxBytes; blocks until something arrives, the peer closes, or
    // Shutdown() is called.
    [[nodiscard]] TcpReceived Receive(std::size_t maxBytes);

    // Worker thread. Closes the connection (if any) and clears a shutdown, so the client can connect again.
    void Close();

    // Worker thread: the descriptor of the open connection (-1 when none), for protocol layers that work on
    // the socket themselves (TLS). They must not close it.
    int Descriptor() const;

    // Any thread. Ends the connection attempt or the blocked send/receive of the worker; every later call
    // fails until the worker calls Close().
    void Shutdown();

    // Any thread: whether Shutdown() was called since the last Close().
    bool WasShutDown() const;

  private:
    // address is a sockaddr of the family, length bytes long.
    TcpStatus ConnectOne(int family, const void* address, unsigned length,
                         std::chrono::steady_clock::time_point deadline);
    int WaitConnected(int fd, std::chrono::steady_clock::time_point deadline);
    void CloseDescriptor();  // keeps a shutdown in force

    mutable platform::Mutex mutex_;
    // Written by the worker under mutex_; read by the worker without it and by Shutdown() under it.
    int fd_ = -1;
    bool shutDown_ GUARDED_BY(mutex_) = false;
    int wakeFd_ = -1;  // an eventfd that Shutdown() signals, to end a connect in progress
};

}  // namespace platform
