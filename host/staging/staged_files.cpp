/*
 * Manages all outputs of a run as one set that is put in place together or rolled back. Outputs
 * are declared first with expect(), which finds each destination and catches two that name one
 * file. open() then makes folders, tests them and connects to readers; stage() gives the path to
 * write, and commit() replaces the real files. Each Output is shared by pointer between the path
 * map, the identity map and the staging list, so outputs_ must not move its elements as it grows.
 * Once open, a later expect() prepares its output at once.
 */
#include "staging/staged_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "staging/staging_names.h"

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/un.h>
#endif

namespace fs = std::filesystem;

namespace {

// Also the longest pause between two calls of whileWaiting_ while a FIFO has no reader, apart from
// the time the calls take.
constexpr auto kReaderPoll = std::chrono::milliseconds(100);

[[noreturn]] void refuse(const Destination& destination, const std::string& reason) {
    throw std::runtime_error("cannot write " + destination.what + " '" + destination.path +
                             "': " + reason);
}

// Creates a file in the folder and removes it again: the one sure test that
// files can be made there (permission bits say little to root).
void probe(const std::string& folder, const Destination& destination) {
    const std::string path = (fs::path(folder) / stagingName()).string();
    // O_EXCL makes sure the probe made this file itself, so removing it cannot delete someone
    // else's.
    const int file = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (file < 0) {
        refuse(destination, std::strerror(errno));
    }
    close(file);
    std::remove(path.c_str());
}

#if !defined(_WIN32)
int connectTo(const Destination& destination) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating null, so a length equal to the array's size is
    // already too long; the copy below includes that null.
    if (destination.target.size() >= sizeof address.sun_path) {
        refuse(destination, std::strerror(ENAMETOOLONG));
    }
    std::memcpy(address.sun_path, destination.target.c_str(), destination.target.size() + 1);
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0 ||
        connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved before close(), which may overwrite the reason the connection failed.
        const int error = errno;
        if (connection >= 0) {
            close(connection);
        }
        refuse(destination, std::strerror(error));
    }
    return connection;
}
#endif

std::string sameFile(const std::string& firstBy, const std::string& firstPath,
                     const std::string& by, const std::string& path) {
    // One spelling given by two sources is shown once; differing spellings, or a repeat from the
    // same source, show both paths.
    if (firstPath == path && firstBy != by) {
        return firstBy + " and " + by + " name the same file '" + path + "'";
    }
    return firstBy + " '" + firstPath + "' and " + by + " '" + path + "' name the same file";
}

}  // namespace

StagedFiles::~StagedFiles() {
    if (!committed_) {
        rollBack();
    }
    // Closes what no StagedFile took over: FIFOs held for the whole run, whose readers may now see
    // the end of the stream, and connections that were not staged.
    for (Output& output : outputs_) {
        if (output.held >= 0) {
            close(output.held);
        }
    }
}

void StagedFiles::expectFolder(const std::string& path) {
    bool exists = false;
    const std::string identity = folderIdentity(path, exists);
    // insert() reports whether the identity is new, so a folder named twice, or by two spellings,
    // is queued once.
    if (!exists && folders_.made.insert(identity).second) {
        foldersToMake_.push_back(path);
        if (opened_) {
            makeFolders();
        }
    }
}

void StagedFiles::expect(const std::string& path, const std::string& what, const std::string& by,
                         Folder folder) {
    if (folder == Folder::made) {
        // Must come before findDestination, which refuses a file in a missing folder unless that
        // folder is already in folders_.made.
        expectFolder(folderOf(path));
    }
    const Destination destination = findDestination(path, what, folders_);
    const auto known = byIdentity_.find(destination.identity);
    if (known != byIdentity_.end()) {
        Output& first = *known->second;
        // When repeats are allowed, a second path to the same kind of output becomes an alias:
        // staging either one gives the same file. Different kinds still conflict, as their
        // contents would overwrite each other.
        if (repeats_ == Repeats::sameFile && first.destination.what == what) {
            byPath_[path] = &first;
            return;
        }
        throw std::runtime_error(sameFile(first.by, first.destination.path, by, path));
    }
    Output& output = outputs_.emplace_back();
    output.destination = destination;
    output.by = by;
    byPath_[path] = &output;
    // An empty identity means the file could not be identified. Storing it would make unrelated
    // outputs look like one file.
    if (!destination.identity.empty()) {
        byIdentity_[destination.identity] = &output;
    }
    if (opened_) {
        prepare(output);
    }
}

std::string StagedFiles::writerOf(const std::string& path) const {
    // A path with no file has an empty identity, which expect() does not store, so the answer is
    // then "".
    const auto known = byIdentity_.find(fileIdentity(path));
    return known == byIdentity_.end() ? "" : known->second->by;
}

bool StagedFiles::writesStandardOutput() const {
    // The shell's file for standard output is written in place: a stream.
    for (const Output& output : outputs_) {
        if (output.destination.kind == Destination::Kind::stream &&
            isStandardOutput(output.destination)) {
            return true;
        }
    }
    return false;
}

void StagedFiles::open(const std::function<void()>& whileWaiting) {
    whileWaiting_ = whileWaiting;
    // Set before the work starts, so stage() and commit() do not open a second time.
    opened_ = true;
    // Folders come first because preparing an output creates a probe file in its folder.
    makeFolders();
    for (Output& output : outputs_) {
        prepare(output);
    }
}

void StagedFiles::makeFolders() {
    for (const std::string& folder : foldersToMake_) {
        std::error_code error;
        // The whole list is walked again when a folder is added after open(), so those already
        // made are skipped.
        if (fs::is_directory(folder, error)) {
            continue;
        }
        // Which folders this run makes, so that a failure can remove them.
        for (fs::path p = fs::absolute(folder, error);
             !p.empty() && fs::symlink_status(p, error).type() == fs::file_type::not_found;
             p = p.parent_path()) {
            createdDirectories_.insert(createdDirectories_.begin(), p.string());
            if (p == p.parent_path()) {
                break;
            }
        }
        fs::create_directories(folder, error);
        if (error) {
            throw std::runtime_error("output directory '" + folder +
                                     "' cannot be written: " + error.message());
        }
    }
}

void StagedFiles::prepare(Output& output) {
    const Destination& destination = output.destination;
    switch (destination.kind) {
        case Destination::Kind::newFile:
        case Destination::Kind::regularFile:
            prepareFolder(destination.folder, output);
            break;
        case Destination::Kind::stream: {
#if !defined(_WIN32)
            std::error_code error;
            // A FIFO already held is not opened twice, and terminals, devices and the shell's own
            // files need no holding.
            if (output.held >= 0 ||
                fs::status(destination.target, error).type() != fs::file_type::fifo) {
                break;
            }
            // Held open until the run ends: the reader sees one stream, not
            // an end between one writer and the next.
            bool told = false;
            // Opening a FIFO for writing without blocking fails with ENXIO while nobody reads it.
            // Polling on that, instead of blocking in open(), gives whileWaiting_ its turn.
            while ((output.held = ::open(destination.target.c_str(),
                                         O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
                if (errno != ENXIO) {
                    refuse(destination, std::strerror(errno));
                }
                if (!told) {
                    std::fprintf(stderr, "%s: waiting for a process to read the FIFO '%s'\n",
                                 stagingProgram(), destination.path.c_str());
                    told = true;
                }
                if (whileWaiting_) {
                    // The callback can end the wait by throwing; otherwise it lasts until a reader
                    // comes or another error occurs.
                    whileWaiting_();
                }
                std::this_thread::sleep_for(kReaderPoll);
            }
#endif
            break;
        }
        case Destination::Kind::socket:
#if !defined(_WIN32)
            // After staging, held is -1 again because the file owns the connection, so output.file
            // is checked too to avoid connecting twice.
            if (output.held < 0 && !output.file) {
                output.held = connectTo(destination);
            }
#endif
            break;
    }
}

void StagedFiles::prepareFolder(const std::string& folder, const Output& output) {
    // Each folder is probed and cleared of left staging files once, however many outputs it holds.
    // The probe goes first, so an unwritable folder is refused before anything is removed from it.
    if (preparedFolders_.insert(folder).second) {
        probe(folder, output.destination);
        removeLeftStagingFiles(folder);
    }
}

StagedFiles::Output& StagedFiles::find(const std::string& path) {
    const auto known = byPath_.find(path);
    if (known == byPath_.end()) {
        // A logic_error, not a runtime_error: the calling code skipped expect(), which is no fault
        // of the user's path.
        throw std::logic_error("'" + path + "' was staged without being expected");
    }
    return *known->second;
}

std::string StagedFiles::stage(const std::string& path) {
    Output& output = find(path);
    if (!opened_) {
        open();
    }
    // Staging a path again, or an alias of it, returns the same temporary path and does not add
    // the output to the list twice.
    if (!output.file) {
        const bool socket = output.destination.kind == Destination::Kind::socket;
        output.file = std::make_unique<StagedFile>(output.destination, socket ? output.held : -1);
        if (socket) {
            // The StagedFile closes the connection from now on; leaving the number here would
            // close it twice.
            output.held = -1;  // the file's now
        }
        staged_.push_back(&output);
    }
    return output.file->temporary();
}

std::vector<std::string> StagedFiles::commit() {
    if (!opened_) {
        open();
    }
    // Renames first: what a socket is sent cannot be taken back.
    std::vector<StagedFile*> order;
    // Two passes over the staging list: a socket S staged before files A and B gives the order A,
    // B, S. A failed rename is thus found before anything is sent.
    for (const bool sockets : {false, true}) {
        for (Output* output : staged_) {
            if ((output->destination.kind == Destination::Kind::socket) == sockets) {
                order.push_back(output->file.get());
            }
        }
    }
    std::vector<StagedFile*> done;
    try {
        for (StagedFile* file : order) {
            file->replace();
            done.push_back(file);
        }
    } catch (...) {
        // Undone in reverse, newest first. The file whose replace() threw is not in done, as it
        // cleans up after itself.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            (*it)->undo();
        }
        rollBack();
        throw;
    }
    // The old files are dropped only after every replacement has succeeded, since until then
    // undo() may need them.
    for (StagedFile* file : done) {
        file->keep();
    }
    committed_ = true;
    std::vector<std::string> paths;
    // The paths come back in staging order and as the user named them, not in the order they were
    // replaced.
    for (const Output* output : staged_) {
        paths.push_back(output->destination.path);
    }
    return paths;
}

std::string StagedFiles::withRealNames(std::string message) const {
    for (const Output* output : staged_) {
        const std::string& temporary = output->file->temporary();
        const std::string& path = output->destination.path;
        // A stream is written under its own path, so there is nothing to translate.
        if (temporary == path) {
            continue;
        }
        // Continues after the inserted path, so a real path containing the temporary one is not
        // replaced again.
        for (auto at = message.find(temporary); at != std::string::npos;
             at = message.find(temporary, at + path.size())) {
            message.replace(at, temporary.size(), path);
        }
    }
    return message;
}

void StagedFiles::rollBack() noexcept {
    // Emptied before the files go, because withRealNames() follows these pointers to each output's
    // file.
    staged_.clear();
    for (Output& output : outputs_) {
        output.file.reset();  // removes its staging file
    }
    std::error_code ignored;
    // Deepest first; remove() leaves a folder alone unless it is empty.
    for (auto it = createdDirectories_.rbegin(); it != createdDirectories_.rend(); ++it) {
        fs::remove(*it, ignored);
    }
    createdDirectories_.clear();
}
