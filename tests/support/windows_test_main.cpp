// The Windows test programs' main: GoogleTest's, and then a wait until no
// thread of the program is still starting. GoogleTest starts a thread of its
// own the first time a test uses one of its thread-local values (a
// SCOPED_TRACE, a failure), often in the program's last milliseconds. Wine
// (8.0, x86) cannot end a process while one of its threads is starting: the
// signal that stops the other threads finds that one without its thread block
// yet, its handler faults, and the whole process dies of a segmentation fault
// after every test has passed.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which declares what it uses.
#include <tlhelp32.h>

#include <atomic>

namespace {

// Threads other than the main one that have finished starting (the loader has
// told the program's modules of them) and not yet begun to end.
std::atomic<long> startedThreads{0};

void NTAPI onThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) {
        ++startedThreads;
    } else if (reason == DLL_THREAD_DETACH) {
        --startedThreads;
    }
}

// The threads of this process that the system lists, the main one included:
// a thread is listed from its creation on, before it has started.
long listedThreads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const DWORD process = GetCurrentProcessId();
    long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == process ? 1 : 0;
    }
    CloseHandle(snapshot);
    return count;
}

// A thread that never finishes starting would hold the program for ever:
// after this many waits of a millisecond or more it ends regardless.
constexpr int kMostWaits = 10000;

void waitWhileAThreadStarts() {
    for (int waits = 0; waits < kMostWaits && listedThreads() - 1 > startedThreads; ++waits) {
        Sleep(1);
    }
}

// The loader calls each function in the program's .CRT$XL* sections (its TLS
// callbacks) in every thread that starts or ends.
__attribute__((section(".CRT$XLF"), used)) PIMAGE_TLS_CALLBACK threadEvents = onThreadEvent;

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    waitWhileAThreadStarts();
    return result;
}
