/*
 * An atomic flag remembers the unfinished line; exchange clears it as it reads, so competing
 * callers write one newline.
 */
#include "session/open_line.h"

#include <atomic>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

std::atomic<bool> lineOpen{false};

}  // namespace

void noteOpenLine(bool open) {
    lineOpen = open;
}

void endOpenLine() {
    if (lineOpen.exchange(false)) {
#if defined(_WIN32)
        (void)!_write(2, "\n", 1);
#else
        (void)!write(STDERR_FILENO, "\n", 1);
#endif
    }
}
