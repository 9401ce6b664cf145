/*
 * Copies the plug-in under a fresh name, trying further names while the one chosen is taken, and
 * deletes the copy on destruction.
 */
#include "session/plugin_copy.h"

#include <atomic>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#define processId _getpid
#else
#include <unistd.h>
#define processId getpid
#endif

namespace fs = std::filesystem;

PluginCopy::PluginCopy(const std::string& original, const fs::path& folder) {
    static std::atomic<unsigned> serial{0};
    const fs::path source(original);
    std::error_code error;
    // A name that exists already is never overwritten: it may be loaded.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id separates hosts sharing a folder, the serial copies within one: model.so
        // in process 812 becomes model-812-0.so, then model-812-1.so.
        const fs::path copy =
            folder / (source.stem().string() + "-" + std::to_string(processId()) + "-" +
                      std::to_string(serial++) + source.extension().string());
        if (fs::copy_file(source, copy, fs::copy_options::none, error)) {
            path_ = copy.string();
            return;
        }
        // Another name cures only a name clash; other errors end the attempts.
        if (error != std::errc::file_exists) {
            break;
        }
    }
    throw std::runtime_error("cannot copy plug-in '" + original + "' into '" + folder.string() +
                             "': " + error.message());
}

PluginCopy::~PluginCopy() {
    // The error_code overload reports failure without throwing from the destructor.
    std::error_code ignored;
    fs::remove(path_, ignored);
}
