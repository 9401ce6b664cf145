/*
 * With SIGPIPE ignored, a write to a closed pipe fails with an error, which closeStandardOutput
 * picks up from ferror, fflush or fclose.
 */
#include "command_line/standard_output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

void takeBrokenPipesAsWriteErrors() {
#if !defined(_WIN32)
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int closeStandardOutput(const char* program, int exitCode) {
    errno = 0;
    const bool failedBefore = std::ferror(stdout) != 0;
    const bool flushed = std::fflush(stdout) == 0;
    // Saved before fclose can overwrite it; when the flush failed, its reason is preferred to that
    // of the close.
    const int error = errno;
    const bool closed = std::fclose(stdout) == 0;
    const int closeError = errno;
    if (!failedBefore && flushed && closed) {
        return exitCode;
    }
    const int reason = !flushed && error != 0 ? error : closeError;
    std::fprintf(stderr, "%s: error: cannot write standard output: %s\n", program,
                 reason != 0 ? std::strerror(reason) : "a write failed");
    return 1;
}
