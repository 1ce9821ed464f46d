#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// The window's control socket: a local socket (created 0600, so only this user may drive the window) that
// takes one command per line and gives one JSON line per command.
//
// Each line runs from the event loop once the socket's own signal handling has returned, never inside it: a
// command may open a modal box or dialog, and the event loop that runs meanwhile must be free to deliver the
// client's next line (on the same connection or another, so that an "answer" can close the box) and its
// disconnect. A client's socket stays alive while any command of its runs and is let go after the last one.
// Lines run in the order they came. A line longer than 64 KiB is refused whole (one error reply; the
// connection stays) since no command needs one. Replies are written out whole before the next event is
// served, so that a large one leaves at once. User-interface thread only.
class ControlServer {
  public:
    using Reply = std::function<void(const std::string& jsonLine)>;
    using Handler = std::function<void(const std::string& line, Reply reply)>;

    static constexpr qsizetype kLongestLine = 64 * 1024;

    explicit ControlServer(Handler handler);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Listens at that path. A socket file left by an earlier run is replaced; a path on which another
    // program listens, or a file that is not a socket, is refused. False with the reason.
    bool Listen(const std::string& path, std::string& error);
    void Close();

  private:
    struct Client;

    void Accept();
    // readyRead: the complete lines go to the client's queue, each to run from the event loop.
    void Take(const std::shared_ptr<Client>& client);
    void RunNext(const std::shared_ptr<Client>& client);
    // The client is let go once it is disconnected and none of its commands runs.
    void LetGoWhenIdle(const std::shared_ptr<Client>& client);
    static void WriteWhole(QLocalSocket& socket, const QByteArray& data);

    Handler handler_;
    QLocalServer server_;
    QObject queue_;  // the context of the queued line runs (none after Close)
    std::vector<std::shared_ptr<Client>> clients_;
};

}  // namespace ui
