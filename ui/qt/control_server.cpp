#include "ui/qt/control_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QMetaObject>
#include <algorithm>
#include <cstring>
#include <filesystem>

namespace ui {

namespace {

// A client that does not take its reply holds the window this long at most; the rest then leaves as the
// client reads.
constexpr int kMostWriteMs = 5000;

constexpr const char* kLineTooLong = "{\"reply\":\"\",\"ok\":false,\"error\":\"line too long\"}\n";

// Whether a program accepts connections on the socket at that path.
bool SomeoneListens(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

struct ControlServer::Client {
    QLocalSocket* socket = nullptr;  // deleted (later) once let go
    QByteArray partial;              // the start of a line whose end has not come yet
    bool skipping = false;           // the rest of a line refused as too long is dropped up to its end
    std::deque<std::string> lines;   // complete lines not yet run
    int running = 0;                 // commands of this client under way (one waits in a box, say)
    bool gone = false;               // disconnected (or closed by the server)
};

ControlServer::ControlServer(Handler handler) : handler_(std::move(handler)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, [this] { Accept(); });
}

ControlServer::~ControlServer() { Close(); }

bool ControlServer::Listen(const std::string& given, std::string& error) {
    // A bare name would be taken as one in the temp folder: the socket goes where the path says.
    std::error_code ec;
    const std::string path = std::filesystem::absolute(given, ec).string();
    if (ec) {
        error = ec.message();
        return false;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            error = "the path exists and is not a socket";
            return false;
        }
        if (SomeoneListens(path)) {
            error = "another program listens on it";
            return false;
        }
        QLocalServer::removeServer(QString::fromStdString(path));  // left by a run that ended
    }
    if (server_.listen(QString::fromStdString(path))) return true;
    error = server_.errorString().toStdString();
    return false;
}

void ControlServer::Close() {
    server_.close();
    for (const std::shared_ptr<Client>& client : clients_) {
        client->gone = true;
        client->lines.clear();
        client->socket->disconnect();
        client->socket->abort();
        client->socket->deleteLater();
    }
    clients_.clear();
}

void ControlServer::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        auto client = std::make_shared<Client>();
        client->socket = socket;
        clients_.push_back(client);
        std::weak_ptr<Client> weak = client;
        QObject::connect(socket, &QLocalSocket::readyRead, &queue_, [this, weak] {
            if (const auto c = weak.lock()) Take(c);
        });
        QObject::connect(socket, &QLocalSocket::disconnected, &queue_, [this, weak] {
            const auto c = weak.lock();
            if (!c) return;
            // Lines it sent before it went still run (their replies go nowhere).
            c->gone = true;
            LetGoWhenIdle(c);
        });
        if (socket->bytesAvailable() > 0) Take(client);
    }
}

void ControlServer::Take(const std::shared_ptr<Client>& client) {
    const QByteArray data = client->socket->readAll();
    qsizetype from = 0;
    while (from < data.size()) {
        const qsizetype end = data.indexOf('\n', from);
        const qsizetype stop = end < 0 ? data.size() : end;
        if (!client->skipping) client->partial.append(data.constData() + from, stop - from);
        if (!client->skipping && client->partial.size() > kLongestLine) {
            // Refused whole: one error now, and nothing of the line runs.
            client->partial.clear();
            client->skipping = true;
            WriteWhole(*client->socket, kLineTooLong);
        }
        if (end < 0) break;
        from = end + 1;
        if (client->skipping) {
            client->skipping = false;
            continue;
        }
        QByteArray line = std::move(client->partial);
        client->partial.clear();
        while (line.endsWith('\r')) line.chop(1);
        client->lines.push_back(line.toStdString());
        // Run from the event loop, after the socket's signal handling has returned.
        std::weak_ptr<Client> weak = client;
        QMetaObject::invokeMethod(
            &queue_,
            [this, weak] {
                if (const auto c = weak.lock()) RunNext(c);
            },
            Qt::QueuedConnection);
    }
}

void ControlServer::RunNext(const std::shared_ptr<Client>& client) {
    if (client->lines.empty()) return;
    const std::string line = std::move(client->lines.front());
    client->lines.pop_front();
    ++client->running;
    std::weak_ptr<Client> weak = client;
    // A line's reply goes to the socket it came from, if that is still connected.
    handler_(line, [weak](const std::string& reply) {
        const auto c = weak.lock();
        if (!c || c->gone || c->socket->state() != QLocalSocket::ConnectedState) return;
        WriteWhole(*c->socket, QByteArray::fromStdString(reply + "\n"));
    });
    --client->running;
    LetGoWhenIdle(client);
}

void ControlServer::LetGoWhenIdle(const std::shared_ptr<Client>& client) {
    if (!client->gone || client->running > 0 || !client->lines.empty()) return;
    const auto it = std::find(clients_.begin(), clients_.end(), client);
    if (it == clients_.end()) return;
    client->socket->disconnect(&queue_);
    client->socket->deleteLater();
    clients_.erase(it);
}

void ControlServer::WriteWhole(QLocalSocket& socket, const QByteArray& data) {
    // Written here rather than a piece per event-loop round; the socket's own wait would also deliver its
    // reads and its disconnect in the middle of this.
    socket.write(data);
    const QDeadlineTimer deadline(kMostWriteMs);
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.flush()) continue;
        pollfd writable{static_cast<int>(socket.socketDescriptor()), POLLOUT, 0};
        if (deadline.hasExpired() || ::poll(&writable, 1, static_cast<int>(deadline.remainingTime())) <= 0) break;
    }
}

}  // namespace ui
