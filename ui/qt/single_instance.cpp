/*
 * Claims a data folder for one program through a file lock, and lets a later start ask the holder
 * to raise its window. ClaimFolder tries the lock first: the holder then listens on the socket,
 * while a later start connects, sends "raise" and gives up. Ownership rests on the lock alone.
 */
#include "ui/qt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>

namespace ui {

namespace {

constexpr const char* kLockFileName = "aei-reader.lock";
constexpr int kRaiseWaitMs = 2000;

}  // namespace

SingleInstance::~SingleInstance() {
    // Close the socket while the lock is still held: closing removes the socket name, which could
    // already belong to a new holder if the lock went first.
    server_.close();
    if (lockFd_ >= 0) ::close(lockFd_);
}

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
    const std::string lockPath = (dataDir / kLockFileName).string();
    // The file stays behind after exit and its presence means nothing; only the flock counts.
    // O_CLOEXEC keeps a child program from inheriting the descriptor and with it the lock.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        error = "cannot open \"" + lockPath + "\": " + std::strerror(errno);
        return Claim::Failed;
    }
    const QString name = QString::fromStdString(SocketName(dataDir));
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        if (errno != EWOULDBLOCK) {
            error = "cannot lock \"" + lockPath + "\": " + std::strerror(errno);
            return Claim::Failed;
        }
        QLocalSocket first;
        first.connectToServer(name);
        // Connecting and writing may each wait 2 seconds; a holder that does not answer still
        // counts as running.
        if (first.waitForConnected(kRaiseWaitMs)) {
            first.write("raise\n");
            first.waitForBytesWritten(kRaiseWaitMs);
            first.disconnectFromServer();
        }
        return Claim::AlreadyRunning;
    }
    // The folder is ours: a socket name left by a program that ended without closing it is taken over.
    raise_ = std::move(raise);
    // Needs the lock to be held, as it would otherwise cut off a running program's socket.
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
    // error can be filled here too, so a caller must go by the returned value.
    return Claim::First;
}

}  // namespace ui
