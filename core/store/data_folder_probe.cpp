#include "core/store/data_folder_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace core {

namespace {

constexpr const char* kProbeWritten = "aei-reader write probe.tmp";
constexpr const char* kProbeRenamed = "aei-reader write probe";
constexpr std::string_view kProbeBytes = "This file shows that the program can save in this folder.\r\n";

int WriteProbe(const std::string& path) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int error = 0;
    std::size_t done = 0;
    while (error == 0 && done < kProbeBytes.size()) {
        const ssize_t put = ::write(fd, kProbeBytes.data() + done, kProbeBytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno != EINTR) {
            error = errno;
        } else if (put == 0) {
            error = ENOSPC;
        }
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

platform::Status ProbeDataFolderWrites(const platform::DataFolder& folder) {
    const std::string written = folder.PathOf(kProbeWritten);
    const std::string renamed = folder.PathOf(kProbeRenamed);
    int error = WriteProbe(written);
    if (error == 0 && ::rename(written.c_str(), renamed.c_str()) != 0) error = errno;
    ::unlink(written.c_str());
    ::unlink(renamed.c_str());
    if (error == 0) return platform::Status::Ok();
    return platform::Status::IoError("The data folder \"" + folder.Root().string() + "\" cannot be written (" +
                                     std::strerror(error) + "). Nothing read or changed will be saved.");
}

}  // namespace core
