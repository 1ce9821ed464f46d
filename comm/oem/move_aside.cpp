#include "comm/oem/move_aside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "comm/email/read_only_file.h"

namespace comm {

namespace {

int SystemRename(const char* from, const char* to) { return ::rename(from, to) == 0 ? 0 : errno; }

std::error_code LastError() { return {errno, std::generic_category()}; }

// Copies a regular file into a file that this call creates: never through a link or into an existing file.
std::error_code CopyToNewFile(const std::string& from, const std::string& to) {
    ReadOnlyFile source = OpenRegularFileForReading(from);
    if (!source) return std::make_error_code(std::errc::no_such_file_or_directory);
    if (::unlink(to.c_str()) != 0 && errno != ENOENT) return LastError();
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return LastError();
    std::error_code result;
    char block[8192];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, source.get());
        if (got == 0) break;
        std::size_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(fd, block + done, got - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                result = put < 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        if (result) break;
    }
    if (!result && std::ferror(source.get())) result = std::make_error_code(std::errc::io_error);
    if (::close(fd) != 0 && !result) result = LastError();
    // A copy cut short is not left for the status folder's reader to take for the file.
    if (result) ::unlink(to.c_str());
    return result;
}

}  // namespace

std::error_code MoveFileAside(const std::string& from, const std::string& to, RenameFunction rename) {
    const int renamed = (rename ? rename : SystemRename)(from.c_str(), to.c_str());
    if (renamed == 0) return {};
    if (renamed != EXDEV) return {renamed, std::generic_category()};
    if (std::error_code copied = CopyToNewFile(from, to)) return copied;
    if (::unlink(from.c_str()) != 0) return LastError();
    return {};
}

}  // namespace comm
