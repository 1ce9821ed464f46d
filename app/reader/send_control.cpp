#include "app/reader/send_control.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

namespace {

// A command that waits for the program (a read, a wait) may take a while; the reply comes within this.
constexpr int kReplyWaitMs = 120000;

}  // namespace

std::string ControlLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        // An empty word must be quoted, or it would vanish among the blanks.
        const bool quote = word.empty() || word.find_first_of(" \t\"\\") != std::string::npos;
        if (!quote) {
            line += word;
            continue;
        }
        line += '"';
        for (const char c : word) {
            if (c == '"' || c == '\\') line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

int SendControl(const std::string& socketPath, const std::vector<std::string>& words, std::ostream& out,
                std::ostream& err) {
    for (const std::string& word : words) {
        // The socket takes one command per line: a line break would end this one and start another.
        if (word.find_first_of("\n\r") != std::string::npos) {
            err << "aei-reader: a command word cannot hold a line break\n";
            return 2;
        }
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        err << "aei-reader: the socket path is too long\n";
        return 2;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        err << "aei-reader: cannot reach the window at \"" << socketPath << "\": " << std::strerror(errno) << "\n";
        if (fd >= 0) ::close(fd);
        return 2;
    }
    const std::string line = ControlLine(words) + "\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            err << "aei-reader: sending the command failed: " << std::strerror(errno) << "\n";
            ::close(fd);
            return 2;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    char buffer[4096];
    pollfd wait{fd, POLLIN, 0};
    while (reply.find('\n') == std::string::npos && ::poll(&wait, 1, kReplyWaitMs) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const std::size_t end = reply.find('\n');
    if (end == std::string::npos) {
        err << "aei-reader: the window gave no reply\n";
        return 2;
    }
    reply.resize(end);
    out << reply << "\n";
    return reply.find("\"ok\":true") != std::string::npos ? 0 : 1;
}

}  // namespace app
