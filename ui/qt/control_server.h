#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// The window's control socket: a local socket (created 0600, so only this user may drive the window) that
// takes one command per line and gives one JSON line per command. The handler runs each line as it comes,
// also while an earlier command waits in a modal box or dialog (so that a later "answer" can close it), and
// calls its reply function once, at once or later. Lines longer than 64 KiB are refused, since no command
// needs one. User-interface thread only.
class ControlServer {
  public:
    using Reply = std::function<void(const std::string& jsonLine)>;
    using Handler = std::function<void(const std::string& line, Reply reply)>;

    explicit ControlServer(Handler handler);
    ~ControlServer();

    // Listens at that path (a socket file left by an earlier run is replaced). False with the reason.
    bool Listen(const std::string& path, std::string& error);
    void Close();

  private:
    void Accept();
    void ReadLines(QLocalSocket* socket);

    Handler handler_;
    QLocalServer server_;
    std::vector<QPointer<QLocalSocket>> clients_;
};

}  // namespace ui
