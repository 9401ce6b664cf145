/*
 * Runs a program through the shell with its output captured in files, and keeps the output folders
 * of successful runs for reuse between test processes. Each run goes through runProgram, which
 * quotes the words of the command, redirects both streams into a TempDir and reads them back
 * before that directory is removed. sharedHostRun compares a key text, built from the arguments
 * and the files they name, with the one stored beside the folder, and does the comparing and
 * remaking under a file lock. The rest are small file helpers.
 */
#include "host_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Between single quotes the shell takes everything literally but the quote itself, so each quote
// closes the string, adds an escaped one and reopens it: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // An empty or unopened file only sets the fail bit on the stream, so the result is an empty
    // string. sharedHostRun relies on this when no key is stored yet.
    text << file.rdbuf();
    return text.str();
}

Image readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        ADD_FAILURE() << "cannot read " << path;
        return image;
    }
    png.format = PNG_FORMAT_RGBA;
    image = Image(static_cast<int>(png.width), static_cast<int>(png.height));
    // A row stride of 0 means tightly packed rows. libpng releases its own state here, whether
    // decoding succeeds or not.
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << "cannot decode " << path;
    }
    return image;
}

HostRun runHost(const std::vector<std::string>& arguments) {
    return runProgram(PLUGIN_HOST_PATH, arguments);
}

HostRun runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    TempDir capture;
    std::string command = shellQuoted(program);
    for (const std::string& argument : arguments) {
        command += ' ';
        command += shellQuoted(argument);
    }
    command += " >";
    command += shellQuoted(capture / "out");
    command += " 2>";
    command += shellQuoted(capture / "err");
    const int status = std::system(command.c_str());
    HostRun run;
    // A shell killed by a signal gives -1, and so does a failure of system itself. A shell that
    // outlives its program reports the program's death by signal as 128 plus the signal's number.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(capture / "out");
    run.err = readFile(capture / "err");
    return run;
}

namespace {

// What the outputs of a run depend on: its arguments, plugin-host, each file
// an argument names and, beside a plug-in, the drawing library it loads, by
// size and time. (Not every file beside it: the tests' passing copies of the
// plug-in come and go there.)
std::string runKey(const std::vector<std::string>& arguments) {
    std::ostringstream key;
    // A path that is no regular file adds nothing, so a library that appears or goes later changes
    // the key too.
    const auto describe = [&key](const fs::path& path) {
        std::error_code error;
        if (fs::is_regular_file(path, error)) {
            key << "file " << path.string() << ' ' << fs::file_size(path, error) << ' '
                << fs::last_write_time(path, error).time_since_epoch().count() << '\n';
        }
    };
    describe(PLUGIN_HOST_PATH);
    for (const std::string& argument : arguments) {
        key << "argument " << argument << '\n';
        std::error_code error;
        if (fs::is_regular_file(argument, error)) {
            describe(argument);
            describe(fs::path(argument).parent_path() / "tarvik.so");
        }
    }
    return key.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

}  // namespace

SharedHostRun sharedHostRun(const std::string& name, const std::vector<std::string>& arguments) {
    const fs::path root = HOST_RUN_CACHE_DIR;
    fs::create_directories(root);
    SharedHostRun shared{(root / name).string(), {}};
    const std::string keyPath = (root / (name + ".key")).string();
    const std::string key = runKey(arguments);

    // One test at a time makes the folder while the others wait; then each
    // holds a shared lock until it ends, so that no test makes the folder
    // anew (for a changed key) while another reads it.
    const int lock = open((root / (name + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        throw std::runtime_error("cannot lock " + (root / name).string());
    }
    if (readFile(keyPath) == key && fs::is_directory(shared.folder)) {
        shared.run.exitCode = 0;
    } else {
        std::error_code ignored;
        // The key goes first: if the process dies later on, no key is left to vouch for a
        // half-made folder.
        fs::remove(keyPath, ignored);
        fs::remove_all(shared.folder, ignored);
        std::vector<std::string> withOut = arguments;
        withOut.insert(withOut.end(), {"--out", shared.folder});
        shared.run = runHost(withOut);
        if (shared.run.exitCode == 0) {
            // Renaming within one directory is atomic, so the key appears whole or not at all, and
            // only after a run that gave 0.
            writeFile(keyPath + ".new", key);
            fs::rename(keyPath + ".new", keyPath);
        }
    }
    flock(lock, LOCK_SH);
    return shared;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "plugin-host-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code, a missing directory gives the end iterator instead of an exception. The
    // order of entries is unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(path, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string fixtureModule(const std::string& name) {
    return std::string(FIXTURE_DIR) + "/fixture_" + name + ".so";
}
