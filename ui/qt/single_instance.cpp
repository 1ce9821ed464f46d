#include "ui/qt/single_instance.h"

#include <QCryptographicHash>
#include <QLocalSocket>

namespace ui {

namespace {

constexpr int kRaiseWaitMs = 2000;

}  // namespace

SingleInstance::~SingleInstance() { server_.close(); }

std::string SingleInstance::SocketName(const std::filesystem::path& dataDir) {
    std::error_code ec;
    // Resolving links and ".." gives different spellings of one folder the same name; if that
    // fails, the path is hashed as given.
    std::filesystem::path folder = std::filesystem::weakly_canonical(dataDir, ec);
    if (ec) folder = dataDir;
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(folder.string()), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return "aei-reader-" + hash.toStdString();
}

SingleInstance::Claim SingleInstance::ClaimFolder(const std::filesystem::path& dataDir, std::function<void()> raise,
                                                  std::string& error) {
    const QString name = QString::fromStdString(SocketName(dataDir));
    switch (lock_.Take(dataDir, error)) {
        case platform::DataFolderLock::Result::Taken:
            break;
        case platform::DataFolderLock::Result::Failed:
            return Claim::Failed;
        case platform::DataFolderLock::Result::InUse: {
            QLocalSocket first;
            first.connectToServer(name);
            if (!first.waitForConnected(kRaiseWaitMs)) return Claim::InUse;
            first.write("raise\n");
            first.waitForBytesWritten(kRaiseWaitMs);
            first.disconnectFromServer();
            return Claim::AlreadyRunning;
        }
    }
    // The folder is ours: a socket name left by a program that ended without closing it is taken over.
    raise_ = std::move(raise);
    QLocalServer::removeServer(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, [this] {
        while (QLocalSocket* later = server_.nextPendingConnection()) {
            QObject::connect(later, &QLocalSocket::readyRead, later, [this, later] {
                if (later->readAll().startsWith("raise") && raise_) raise_();
                later->disconnectFromServer();
            });
            QObject::connect(later, &QLocalSocket::disconnected, later, &QObject::deleteLater);
        }
    });
    if (!server_.listen(name)) {
        // Without the socket a second start still finds the lock; it only cannot raise this window.
        error = server_.errorString().toStdString();
    }
    return Claim::First;
}

}  // namespace ui
