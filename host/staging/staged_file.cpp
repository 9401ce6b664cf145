/*
 * Carries one output file through three states: staged while it is written, replaced once it is in
 * place, settled when that is final. The constructor picks the path to write from the
 * destination's kind, and replace() then renames the file, sends it to a socket, or has nothing to
 * do for a stream. After that the owner calls keep() to make it final or undo() to restore the old
 * state. Destruction in any state cleans up what that state still holds, descriptors included.
 */
#include "staging/staged_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "staging/staging_names.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#if !defined(_WIN32)
// A file with no name in the temporary folder, gone when closed.
int unnamedFile() {
    const std::string folder = fs::temp_directory_path().string();
#if defined(O_TMPFILE)
    // Not every file system supports O_TMPFILE, so failure here falls through to a named file.
    const int file = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0) {
        return file;
    }
#endif
    std::string name = folder + "/" + stagingName() + "XXXXXX";
    // mkstemp writes the chosen name over the X's, which is why the string must be writable.
    const int named = mkstemp(name.data());
    if (named >= 0) {
        // Once unlinked, the file lives on until its last descriptor closes, so it leaves nothing
        // behind even if the process is killed.
        unlink(name.c_str());
    }
    return named;
}
#endif

}  // namespace

StagedFile::StagedFile(const Destination& destination, int connection)
    : destination_(destination), connection_(connection) {
    switch (destination.kind) {
        case Destination::Kind::newFile:
        case Destination::Kind::regularFile:
            // Staged in the target's own folder because a rename cannot cross file systems.
            temporary_ = inFolder(destination.folder, stagingName());
            break;
        case Destination::Kind::stream:
            temporary_ = destination.path;
            break;
        case Destination::Kind::socket:
#if defined(_WIN32)
            fail("a socket is not written here");
#else
            buffer_ = unnamedFile();
            if (buffer_ < 0) {
                // errno is saved because close() may change it. The connection is closed here
                // since the destructor does not run when the constructor throws.
                const int error = errno;
                close(connection_);
                fail(std::string("no room for it in the temporary folder: ") +
                     std::strerror(error));
            }
            // Lets a writer that opens its output by path reach a file that has no name.
            temporary_ = "/proc/self/fd/" + std::to_string(buffer_);
#endif
            break;
    }
}

StagedFile::~StagedFile() {
    if (state_ == State::staged) {
        const auto kind = destination_.kind;
        if (kind == Destination::Kind::newFile || kind == Destination::Kind::regularFile) {
            std::error_code ignored;
            fs::remove(temporary_, ignored);
        }
    } else {
        // After a completed keep() or undo() the state is settled and this does nothing.
        undo();
    }
#if !defined(_WIN32)
    if (buffer_ >= 0) {
        close(buffer_);
    }
    if (connection_ >= 0) {
        close(connection_);
    }
#endif
}

void StagedFile::fail(const std::string& reason) const {
    throw std::runtime_error("cannot write " + destination_.what + " '" + destination_.path +
                             "': " + reason);
}

void StagedFile::replace() {
    std::error_code error;
    switch (destination_.kind) {
        case Destination::Kind::stream:
            break;
        case Destination::Kind::socket:
            send();
            break;
        case Destination::Kind::newFile:
            fs::rename(temporary_, destination_.target, error);
            if (error) {
                fail(error.message());
            }
            break;
        case Destination::Kind::regularFile: {
            // The new file as the old one was: who may read it, and whose.
#if defined(_WIN32)
            fs::permissions(temporary_, fs::status(destination_.target, error).permissions(),
                            error);
#else
            struct stat old = {};
            if (stat(destination_.target.c_str(), &old) == 0) {
                // The owner is set before the mode because chown can clear the set-user and
                // set-group bits, which chmod then restores.
                if (geteuid() == 0) {
                    (void)!chown(temporary_.c_str(), old.st_uid, old.st_gid);
                }
                chmod(temporary_.c_str(), old.st_mode & 07777);
            }
#endif
            // The old file stays under another name until the run's every
            // file is in place; a hard link keeps its name filled meanwhile.
            keptAside_ = inFolder(destination_.folder, stagingName());
            bool moved = false;
            fs::create_hard_link(destination_.target, keptAside_, error);
            if (error) {
                // Some file systems have no hard links. Moving the old file aside works there too,
                // but leaves the name empty until the next rename.
                fs::rename(destination_.target, keptAside_, error);
                if (error) {
                    fail(error.message());
                }
                moved = true;
            }
            fs::rename(temporary_, destination_.target, error);
            if (error) {
                // A separate error variable keeps the rename's own failure for the message while
                // the old file is put back.
                std::error_code ignored;
                if (moved) {
                    fs::rename(keptAside_, destination_.target, ignored);
                } else {
                    fs::remove(keptAside_, ignored);
                }
                fail(error.message());
            }
            break;
        }
    }
    // Reached on success alone. After a failure the file still counts as staged, so the destructor
    // removes the temporary.
    state_ = State::replaced;
}

void StagedFile::undo() noexcept {
    if (state_ != State::replaced) {
        return;
    }
    std::error_code ignored;
    if (destination_.kind == Destination::Kind::newFile) {
        fs::remove(destination_.target, ignored);
    } else if (destination_.kind == Destination::Kind::regularFile) {
        // Renaming over the new file both discards it and restores the old one in a single step.
        fs::rename(keptAside_, destination_.target, ignored);
    }
    // What went to a stream or a socket cannot be taken back.
    state_ = State::settled;
}

void StagedFile::keep() noexcept {
    if (state_ != State::replaced) {
        return;
    }
    // Empty unless a regular file was replaced.
    if (!keptAside_.empty()) {
        std::error_code ignored;
        fs::remove(keptAside_, ignored);
    }
    state_ = State::settled;
}

void StagedFile::send() {
#if !defined(_WIN32)
    char block[1 << 16];
    // The content is sent from the start, wherever the descriptor's offset stands.
    lseek(buffer_, 0, SEEK_SET);
    for (;;) {
        const ssize_t count = read(buffer_, block, sizeof block);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            fail(std::strerror(errno));
        }
        if (count == 0) {
            break;
        }
        for (ssize_t sent = 0; sent < count;) {
            // send() may take less than it is offered: if 40000 of 65536 bytes go out, the next
            // call starts at byte 40000 with 25536 left. MSG_NOSIGNAL turns a vanished reader into
            // an EPIPE error instead of a SIGPIPE that would end the program.
            const ssize_t now = ::send(connection_, block + sent, count - sent, MSG_NOSIGNAL);
            if (now < 0 && errno != EINTR) {
                fail(std::strerror(errno));
            }
            sent += now > 0 ? now : 0;
        }
    }
    const int connection = connection_;
    // Cleared before the close so that the destructor does not close the same number again, even
    // when the close reports an error.
    connection_ = -1;
    if (close(connection) != 0) {
        fail(std::strerror(errno));
    }
#endif
}
