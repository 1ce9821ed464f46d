/*
 * Takes local connections and hands their lines to one handler. Listen opens the socket, Accept
 * ties a new client to ReadLines, and the reply function passed along with a line writes the
 * answer back. Qt signals drive it, so the thread needs a running event loop.
 */
#include "ui/qt/control_server.h"

#include <QObject>

namespace ui {

namespace {

constexpr qint64 kLongestLine = 64 * 1024;

}  // namespace

ControlServer::ControlServer(Handler handler) : handler_(std::move(handler)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, [this] { Accept(); });
}

ControlServer::~ControlServer() { Close(); }

bool ControlServer::Listen(const std::string& path, std::string& error) {
    // A socket file left at the path would make listen fail.
    QLocalServer::removeServer(QString::fromStdString(path));
    if (server_.listen(QString::fromStdString(path))) return true;
    error = server_.errorString().toStdString();
    return false;
}

void ControlServer::Close() {
    for (const QPointer<QLocalSocket>& client : clients_) {
        if (client) client->disconnectFromServer();
    }
    clients_.clear();
    server_.close();
}

void ControlServer::Accept() {
    // One newConnection signal may stand for several waiting clients, so the queue is emptied.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        clients_.emplace_back(socket);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { ReadLines(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ControlServer::ReadLines(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(kLongestLine);
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        // Taken before the handler runs: the command may process events that delete the socket,
        // and the loop would then read through a dead pointer.
        QPointer<QLocalSocket> target(socket);
        // A line's reply goes to the socket it came from, if that is still connected.
        handler_(line.toStdString(), [target](const std::string& reply) {
            if (!target || target->state() != QLocalSocket::ConnectedState) return;
            target->write(QByteArray::fromStdString(reply + "\n"));
            target->flush();
        });
        if (!target) return;  // closed while the command ran
    }
    // What is left here has no line end yet; up to 65536 bytes may wait for the rest.
    if (socket->bytesAvailable() > kLongestLine) {
        socket->write("{\"reply\":\"\",\"ok\":false,\"error\":\"line too long\"}\n");
        socket->disconnectFromServer();
    }
}

}  // namespace ui
