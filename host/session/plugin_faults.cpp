#include "session/plugin_faults.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "session/open_line.h"
#include "session/stop_signals.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// What the handlers know, all set before they may run.
const char* program = "host";
const char* outcome = "";
void (*removeUnfinished)() = nullptr;

// The call in progress. Atomics, lock-free, as a handler may read them on
// another thread (a stop signal on Windows).
std::atomic<bool> inside{false};
std::atomic<const char*> entryPoint{nullptr};  // null while loading
std::atomic<int> frameNumber{-1};
// The thread inside it: a fault on another (a worker making a frame's
// picture) is the host's own.
std::atomic<std::uintptr_t> callingThread{0};

std::uintptr_t thisThread() {
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    return static_cast<std::uintptr_t>(pthread_self());
#endif
}

// Whether a fault on this thread is the plug-in's. (A page has no fault handlers: these
// helpers go unused there.)
[[maybe_unused]] bool faultIsThePlugins() {
    return inside && callingThread.load(std::memory_order_relaxed) == thisThread();
}

// The plug-in's file as the user knows it, and the private copy being loaded.
char pluginFile[4096] = "";
char loadingCopy[4096] = "";

std::atomic<std::uintptr_t> guardBegin{0}, guardEnd{0};

void copyInto(char (&target)[4096], const std::string& text) {
    const std::size_t size = std::min(text.size(), sizeof target - 1);
    std::memcpy(target, text.data(), size);
    target[size] = '\0';
}

// One line, made without allocating: all a handler may do. Always ends
// with a zero.
class Line {
  public:
    Line& operator<<(const char* text) {
        while (*text != '\0' && size_ < sizeof text_ - 1) {
            text_[size_++] = *text++;
        }
        text_[size_] = '\0';
        return *this;
    }
    Line& operator<<(long number) {
        char digits[24];
        int count = 0;
        const bool negative = number < 0;
        unsigned long rest = negative ? 0ul - static_cast<unsigned long>(number) : number;
        do {
            digits[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (negative) {
            *this << "-";
        }
        while (count > 0 && size_ < sizeof text_ - 1) {
            text_[size_++] = digits[--count];
        }
        text_[size_] = '\0';
        return *this;
    }
    const char* text() const { return text_; }
    std::size_t size() const { return size_; }

  private:
    char text_[8192] = "";
    std::size_t size_ = 0;
};

void writeError(const char* text, std::size_t size) {
#if defined(_WIN32)
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size), &written, nullptr);
#else
    while (size > 0) {
        const ssize_t written = write(STDERR_FILENO, text, size);
        if (written <= 0) {
            return;
        }
        text += written;
        size -= static_cast<std::size_t>(written);
    }
#endif
}

void removeFile(const char* path) {
#if defined(_WIN32)
    DeleteFileA(path);
#else
    unlink(path);
#endif
}

// " in redraw_driver at frame 2", " in init", " while it was being loaded".
Line& where(Line& line, const char* entry, int frame) {
    if (entry == nullptr) {
        return line << " while it was being loaded";
    }
    line << " in " << entry;
    if (frame >= 0) {
        line << " at frame " << static_cast<long>(frame);
    }
    return line;
}

Line& plugin(Line& line) {
    return line << "plug-in '" << pluginFile << "'";
}

// Says the line, removes what the run leaves unfinished and ends it.
[[noreturn]] void endRun(Line& line, int exitCode) {
    // A second fault or signal while ending (the cleanup itself stuck or
    // faulting) ends the process at once.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        _exit(exitCode);
    }
    line << "; " << outcome << "\n";
    endOpenLine();
    writeError(line.text(), line.size());
#if defined(_WIN32)
    // Windows removes no file that is still open: the run's writers' are
    // closed first. (The stream locks are the faulting thread's own; if
    // another thread holds one, a second Ctrl+C ends the wait.)
    _fcloseall();
#endif
    if (loadingCopy[0] != '\0') {
        removeFile(loadingCopy);
    }
    if (removeUnfinished != nullptr) {
        removeUnfinished();
    }
    _exit(exitCode);
}

// A fault inside the plug-in's call; what names it, such as "crashed (SIGSEGV, a bad memory
// access)".
[[noreturn, maybe_unused]] void endRunForFault(const char* what) {
    Line line;
    line << program << ": error: ";
    plugin(line) << " " << what;
    where(line, entryPoint, frameNumber);
    endRun(line, 1);
}

[[maybe_unused]] bool inGuardPage(std::uintptr_t address) {
    return address >= guardBegin && address < guardEnd;
}

[[maybe_unused]] constexpr const char* kNameOverrun =
    "wrote its model name past the end of the host's 256-byte buffer";

#if defined(_WIN32)

const char* describeException(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
            return "crashed (an access violation)";
        case EXCEPTION_STACK_OVERFLOW:
            return "crashed (a stack overflow)";
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
            return "crashed (an illegal instruction)";
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_UNDERFLOW:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_STACK_CHECK:
            return "crashed (an arithmetic trap)";
        default:
            return nullptr;  // not a fault: a C++ exception, a debugger's event
    }
}

// Before any frame's handler: the plug-in's own code has none for these.
LONG WINAPI onException(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    const char* what = describeException(record.ExceptionCode);
    if (!faultIsThePlugins() || what == nullptr) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2 &&
        inGuardPage(record.ExceptionInformation[1])) {
        what = kNameOverrun;
    }
    endRunForFault(what);
}

extern "C" void onAbort(int) {
    if (faultIsThePlugins()) {
        endRunForFault("aborted (SIGABRT)");
    }
}

void onExit() {
    if (faultIsThePlugins()) {
        endRunForFault("called exit()");
    }
}

#elif !defined(__EMSCRIPTEN__)

struct sigaction previous[NSIG];

const char* describeSignal(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "crashed (SIGSEGV, a bad memory access)";
        case SIGBUS:
            return "crashed (SIGBUS, a bad memory access)";
        case SIGILL:
            return "crashed (SIGILL, an illegal instruction)";
        case SIGFPE:
            return "crashed (SIGFPE, an arithmetic trap)";
        default:
            return "aborted (SIGABRT)";
    }
}

extern "C" void onFault(int signal, siginfo_t* info, void* /*context*/) {
    if (faultIsThePlugins()) {
        const bool overrun = signal == SIGSEGV && info != nullptr &&
                             inGuardPage(reinterpret_cast<std::uintptr_t>(info->si_addr));
        endRunForFault(overrun ? kNameOverrun : describeSignal(signal));
    }
    // The host's own: it ends as it would have, without its unfinished files.
    if (removeUnfinished != nullptr) {
        removeUnfinished();
    }
    sigaction(signal, &previous[signal], nullptr);
    if (info == nullptr || info->si_code <= 0) {
        raise(signal);  // sent, not a fault that comes again on return
    }
}

extern "C" void onExit(int status, void* /*unused*/) {
    if (faultIsThePlugins()) {
        Line what;
        what << "called exit(" << static_cast<long>(status) << ")";
        endRunForFault(what.text());
    }
}

#endif

}  // namespace

void catchPluginFaults(const char* programName, const char* outcomeText,
                       void (*removeUnfinishedFiles)()) {
    program = programName;
    outcome = outcomeText;
    removeUnfinished = removeUnfinishedFiles;
#if defined(_WIN32)
    AddVectoredExceptionHandler(1, onException);
    std::signal(SIGABRT, onAbort);
    std::atexit(onExit);
#elif defined(__EMSCRIPTEN__)
    // A page's plug-in runs in the page's own module: there is no process to
    // end, and a WebAssembly trap reaches the page as an exception.
#else
    // A stack of its own, for a plug-in that overflows the stack.
    static char alternateStack[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = onFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        sigaction(signal, &action, &previous[signal]);
    }
    on_exit(onExit, nullptr);
#endif
}

void stopNowIfInsidePluginCall(int signal) {
    if (!inside) {
        return;
    }
    Line line;
    line << program << ": stopped by " << stopSignalName(signal) << " while ";
    plugin(line);
    const char* entry = entryPoint;
    if (entry == nullptr) {
        line << " was being loaded";
    } else {
        where(line << " was", entry, frameNumber);
    }
    endRun(line, 128 + signal);
}

namespace {

// The record of the call in progress, cheap enough for every call: the
// entry point, frame and thread stored plainly, then the one store that the
// handler and this thread must see in order with the stop signal's flag.
void markCall(const char* entry, int frame, bool in) {
    entryPoint.store(entry, std::memory_order_relaxed);
    frameNumber.store(frame, std::memory_order_relaxed);
    callingThread.store(in ? thisThread() : 0, std::memory_order_relaxed);
    inside.store(in, in ? std::memory_order_seq_cst : std::memory_order_release);
}

}  // namespace

PluginCall::PluginCall(const char* entry, int frame)
    : outerEntryPoint_(entryPoint.load(std::memory_order_relaxed)),
      outerFrame_(frameNumber.load(std::memory_order_relaxed)),
      outerInside_(inside.load(std::memory_order_relaxed)) {
    markCall(entry, frame, true);
    // After the mark: a signal before it is seen here, one after it by the handler.
    if (caughtStopSignal() != 0) {
        markCall(outerEntryPoint_, outerFrame_, outerInside_);
        stopIfSignalled();
    }
}

PluginCall::PluginCall() : PluginCall(nullptr, -1) {}

PluginCall::~PluginCall() {
    markCall(outerEntryPoint_, outerFrame_, outerInside_);
}

PluginLoad::PluginLoad(const std::string& shownAs, const std::string& loadedPath) {
    copyInto(pluginFile, shownAs);
    copyInto(loadingCopy, loadedPath != shownAs ? loadedPath : std::string());
}

PluginLoad::~PluginLoad() {
    loadingCopy[0] = '\0';
}

void throwEscapedException(const char* entry, int frame) {
    std::string what;
    try {
        throw;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
        what = "one that is not a std::exception";
    }
    Line line;
    plugin(line) << " threw an exception";
    where(line, entry, frame);
    throw std::runtime_error(std::string(line.text(), line.size()) + ": " + what);
}

std::string pluginNamed() {
    return std::string("plug-in '") + pluginFile + "'";
}

// --- the model name's buffer ------------------------------------------------

namespace {

std::size_t pageSize() {
#if defined(_WIN32)
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

ModelNameBuffer::ModelNameBuffer() {
    const std::size_t page = pageSize();
#if defined(_WIN32)
    mapping_ = VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD before = 0;
    if (mapping_ == nullptr ||
        !VirtualProtect(static_cast<char*>(mapping_) + page, page, PAGE_NOACCESS, &before)) {
        throw std::runtime_error("cannot make the model name's buffer");
    }
#else
    mapping_ = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED ||
        mprotect(static_cast<char*>(mapping_) + page, page, PROT_NONE) != 0) {
        throw std::runtime_error("cannot make the model name's buffer");
    }
#endif
    char* guard = static_cast<char*>(mapping_) + page;
    data_ = guard - kSize;  // zero-filled, as fresh pages are
    guardBegin = reinterpret_cast<std::uintptr_t>(guard);
    guardEnd = reinterpret_cast<std::uintptr_t>(guard + page);
}

ModelNameBuffer::~ModelNameBuffer() {
    guardBegin = 0;
    guardEnd = 0;
#if defined(_WIN32)
    VirtualFree(mapping_, 0, MEM_RELEASE);
#else
    munmap(mapping_, 2 * pageSize());
#endif
}

std::string ModelNameBuffer::name() const {
    return std::string(data_, strnlen(data_, kSize));
}
