#pragma once

// Runs a built program through the shell the way a user's script does and captures what it prints.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

// The text in single quotes for /bin/sh, each quote inside written as '\''.
inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct ShellRun {
    int status = -1;  // the exit status, -1 when the command did not run or did not exit normally
    std::string out;  // everything it wrote on standard output
};

// Runs the command line with /bin/sh and reads its standard output to the end.
inline ShellRun RunShell(const std::string& command) {
    ShellRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A sanitizer build's allocator reports a failed allocation and aborts instead of throwing std::bad_alloc,
// so what a program does when it runs out of memory can only be seen in a plain build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// The command line run with at most that much address space, so that a runaway allocation fails soon.
inline std::string WithAddressSpaceLimit(const std::string& command, int megabytes) {
    return "ulimit -v " + std::to_string(megabytes * 1024) + " && " + command;
}

}  // namespace testsupport
