/*
 * Builds the names of staging files and takes them apart again. stagingName() joins program,
 * machine tag, process number and serial; maker() strips the same pieces in the same order, so a
 * change to one needs the same change in the other. removeLeftStagingFiles() passes each name in a
 * folder through maker() and deletes a file only when the process it gives has ended.
 */
#include "staging/staging_names.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace fs = std::filesystem;

namespace {

const char* program = "plugin-host";
constexpr std::string_view kPrograms[] = {"plugin-host", "plugin-viewer"};
constexpr std::string_view kEnd = ".partial";

unsigned long processId() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

std::string machineName() {
    char name[256] = {};
#if defined(_WIN32)
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) {
        return "";
    }
#else
    if (gethostname(name, sizeof name - 1) != 0) {
        return "";
    }
#endif
    return name;
}

// FNV-1a of the machine's name, as eight hex digits.
const std::string& machineTag() {
    static const std::string tag = [] {
        std::uint32_t hash = 2166136261u;
        for (const char c : machineName()) {
            // Without the cast, a byte above 127 would be sign-extended where char is signed, and
            // the tag would differ between builds.
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        char text[9];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
        return std::string(text);
    }();
    return tag;
}

bool processRuns(unsigned long id) {
#if defined(_WIN32)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        // Only this error means that there is no such process; after another, such as denied
        // access, it counts as running and its file stays.
        return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so the exit code
    // decides.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // EPERM: it runs, as another user.
    return kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
#endif
}

// Reads the digits at the front of text into value and drops them; false if
// there are none or too many.
bool takeNumber(std::string_view& text, unsigned long& value) {
    std::size_t digits = 0;
    value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        // At most nine digits: 999999999 fits a 32-bit unsigned long, so the sum below cannot
        // overflow.
        if (++digits > 9) {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(text[digits - 1] - '0');
    }
    text.remove_prefix(digits);
    return digits > 0;
}

// The process that made the staging file called name on this machine, or 0
// if name is no such file's.
unsigned long maker(std::string_view name) {
    if (name.size() < 2 || name[0] != '.' || !name.ends_with(kEnd)) {
        return 0;
    }
    name.remove_prefix(1);
    name.remove_suffix(kEnd.size());
    bool known = false;
    for (const std::string_view tool : kPrograms) {
        if (name.starts_with(tool) && name.substr(tool.size()).starts_with("-")) {
            name.remove_prefix(tool.size() + 1);
            known = true;
            break;
        }
    }
    const std::string& machine = machineTag();
    if (!known || !name.starts_with(machine) || name.substr(machine.size()).substr(0, 1) != "-") {
        return 0;
    }
    name.remove_prefix(machine.size() + 1);
    unsigned long id = 0, serial = 0;
    if (!takeNumber(name, id) || name.substr(0, 1) != "-") {
        return 0;
    }
    name.remove_prefix(1);
    // Nothing may follow the serial: with 4321-7 left after the machine tag the result is 4321,
    // with 4321-7a it is 0.
    return takeNumber(name, serial) && name.empty() ? id : 0;
}

}  // namespace

// Keeps the pointer, not a copy, so the text must outlive every later use. A name missing from
// kPrograms makes files that maker() does not recognise, and a later run leaves them.
void nameStagingFilesFor(const char* name) {
    program = name;
}

const char* stagingProgram() {
    return program;
}

std::string stagingName() {
    static std::atomic<unsigned long> serial{0};
    return "." + std::string(program) + "-" + machineTag() + "-" + std::to_string(processId()) +
           "-" + std::to_string(serial++) + std::string(kEnd);
}

void removeLeftStagingFiles(const std::string& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const unsigned long id = maker(it->path().filename().string());
        std::error_code ignored;
        // symlink_status does not follow a link, so a link is not regular and stays. A process
        // number since taken by another process counts as running, so that file stays too.
        if (id != 0 && id != processId() &&
            it->symlink_status(ignored).type() == fs::file_type::regular && !processRuns(id)) {
            fs::remove(it->path(), ignored);
        }
    }
}
