/*
 * Looks at an output path on disk and decides how it will be written, refusing unusable ones with
 * a one-line error. findDestination sends a path with nothing there to newFile, which needs its
 * folder to exist or to be listed in DestinationFolders::made; anything already there is sorted by
 * file type. folderIdentity builds the strings held in made, so it has to run for a missing folder
 * before files inside it are looked up. Both use the same identity helpers, which is what makes
 * their strings comparable.
 */
#include "staging/destination.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// Windows accepts both separators in a path, so either one may end a folder.
constexpr char kSeparators[] = "/\\";
#else
constexpr char kSeparators[] = "/";
#endif

[[noreturn]] void refuse(const Destination& destination, const std::string& reason) {
    throw std::runtime_error("cannot write " + destination.what + " '" + destination.path +
                             "': " + reason);
}

[[noreturn]] void refuseFolder(const std::string& path, const std::string& reason) {
    throw std::runtime_error("output directory '" + path + "' cannot be written: " + reason);
}

std::string linkTarget(const std::string& path) {
    // A link that cannot be read gives an empty name in the message instead of an exception.
    std::error_code error;
    return fs::read_symlink(path, error).string();
}

std::string dangling(const std::string& link) {
    return "'" + link + "' is a link to '" + linkTarget(link) + "', which does not exist";
}

// The identity of a folder that does not exist yet: where it will be, its
// existing part with links followed.
std::string comingFolderIdentity(const std::string& path) {
    std::error_code error;
    // weakly_canonical follows links in the part that exists and tidies the rest as text, so
    // "out", "./out" and "x/../out" come to the same string.
    fs::path folder = fs::weakly_canonical(fs::absolute(path, error), error);
    if (!folder.has_filename()) {
        folder = folder.parent_path();  // "out/" is "out"
    }
    // The prefix keeps a coming folder apart from an existing one: "new:/data/out" cannot equal a
    // device and inode such as "2049:77".
    return "new:" + folder.string();
}

#if defined(_WIN32)

// Windows: a file is known by its full path, links followed.
std::string existingIdentity(const std::string& path) {
    std::error_code error;
    return fs::canonical(path, error).string();
}

#else

std::string identityOf(const struct stat& file) {
    // Device and inode are both needed, since inode numbers repeat between file systems.
    return std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino);
}

std::string existingIdentity(const std::string& path) {
    struct stat file = {};
    // stat follows links, so a link and its target share an identity. If stat fails the identity
    // is empty, which callers have to treat as unknown, not as a match.
    return stat(path.c_str(), &file) == 0 ? identityOf(file) : "";
}

bool isStreamOfThisProcess(const std::string& identity, int descriptor) {
    struct stat stream = {};
    // A closed descriptor makes fstat fail and counts as no match.
    return fstat(descriptor, &stream) == 0 && identityOf(stream) == identity;
}

#endif

// Each existing ancestor of a folder still to be made must be a folder, or a
// link to one.
void checkAncestors(const std::string& folder) {
    std::error_code error;
    for (fs::path p = fs::absolute(folder, error).parent_path(); !p.empty(); p = p.parent_path()) {
        const fs::file_status link = fs::symlink_status(p, error);
        if (link.type() == fs::file_type::not_found) {
            // The root is its own parent, so without this stop a missing root would loop forever.
            if (p == p.parent_path()) {
                break;
            }
            continue;
        }
        const fs::file_status file = fs::status(p, error);
        if (fs::is_symlink(link) && file.type() == fs::file_type::not_found) {
            refuseFolder(folder, dangling(p.string()));
        }
        if (!fs::is_directory(file)) {
            refuseFolder(folder, std::strerror(ENOTDIR));
        }
        // The nearest existing ancestor settles it: the path above it must already consist of
        // folders, or it could not have been reached.
        break;
    }
}

// The folder of a file that does not exist yet: its real path and identity.
std::pair<std::string, std::string> folderFor(const Destination& destination,
                                              const std::string& folder,
                                              const std::set<std::string>& made) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (status.type() == fs::file_type::not_found) {
        const std::string identity = comingFolderIdentity(folder);
        // A missing folder is accepted if the run has promised to make it. The identity is
        // compared, not the spelling, so the folder may be named differently here than when it was
        // listed.
        if (made.count(identity) == 0) {
            // The library may report a missing folder with or without an error code, hence the
            // fallback to ENOENT.
            refuse(destination, std::strerror(error ? error.value() : ENOENT));
        }
        // There is no real path to resolve yet, so the folder stays as the user named it.
        return {folder, identity};
    }
    if (!fs::is_directory(status)) {
        refuse(destination, std::strerror(error ? error.value() : ENOTDIR));
    }
    return {fs::canonical(folder, error).string(), existingIdentity(folder)};
}

Destination newFile(Destination destination, DestinationFolders& folders) {
    const std::string folder = folderOf(destination.path);
    const std::string name = nameOf(destination.path);
    // The cache is keyed by the folder as spelled, so two spellings are looked up twice but yield
    // the same identity. A refusal throws before anything is stored.
    auto known = folders.seen.find(folder);
    if (known == folders.seen.end()) {
        known = folders.seen.emplace(folder, folderFor(destination, folder, folders.made)).first;
    }
    destination.folder = known->second.first;
    // The file has no inode yet, so its folder's identity and its name stand in:
    // "2049:77/trace.csv", or "new:/data/out/trace.csv" when the folder is missing too.
    destination.identity = known->second.second + "/" + name;
    destination.kind = Destination::Kind::newFile;
    destination.target = inFolder(destination.folder, name);
    return destination;
}

// Refuses a file the user may not write. Root may write any file, but one
// that no one may write is kept from root too: someone made it read-only.
void checkWritable(const Destination& destination) {
#if defined(_WIN32)
    std::error_code error;
    if ((fs::status(destination.target, error).permissions() & fs::perms::owner_write) ==
        fs::perms::none) {
        refuse(destination, "it is read-only");
    }
#else
    struct stat file = {};
    if (stat(destination.target.c_str(), &file) != 0) {
        refuse(destination, std::strerror(errno));
    }
    // Four octal digits and the terminator fit easily; a read-only file shows as "0444".
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(file.st_mode & 07777));
    if (access(destination.target.c_str(), W_OK) != 0) {
        // Causes other than permission, such as a read-only file system, keep the system's own
        // wording.
        refuse(destination, errno == EACCES
                                ? std::string("it is read-only to you (mode ") + mode + ")"
                                : std::strerror(errno));
    }
    // access() succeeds for root whatever the write bits say, so the bits are tested separately.
    // Mode 0444 is refused here, while 0200 passes because one write bit is enough.
    if ((file.st_mode & 0222) == 0) {
        refuse(destination, std::string("it is read-only (mode ") + mode + ")");
    }
#endif
}

}  // namespace

Destination findDestination(const std::string& path, const std::string& what,
                            DestinationFolders& folders) {
    Destination destination;
    destination.path = path;
    destination.what = what;
    const std::string name = nameOf(path);
    // These paths can only mean a folder: "out/" has an empty name. They are caught before the
    // disk is looked at, so "out/" is refused even if out does not exist.
    if (name.empty() || name == "." || name == "..") {
        refuse(destination, std::strerror(EISDIR));
    }
    std::error_code error;
    // The link itself is examined first, without following it. Otherwise a dangling link would
    // look like a free name and be taken for a new file.
    const fs::file_status link = fs::symlink_status(path, error);
    if (link.type() == fs::file_type::not_found) {
        // ENOTDIR, EACCES, a name too long: what the system says of it.
        if (error && error != std::errc::no_such_file_or_directory) {
            refuse(destination, std::strerror(error.value()));
        }
        return newFile(destination, folders);
    }
    if (error) {
        refuse(destination, std::strerror(error.value()));
    }
    const fs::file_status file = fs::status(path, error);
    if (fs::is_symlink(link) && file.type() == fs::file_type::not_found) {
        refuse(destination, dangling(path));
    }
    destination.identity = existingIdentity(path);
    // Streams and sockets are opened through the path as given; a regular file gets its resolved
    // path further down.
    destination.target = path;
    switch (file.type()) {
        case fs::file_type::directory:
            refuse(destination, std::strerror(EISDIR));
        case fs::file_type::block:
            refuse(destination, "it is a block device, which is no place for a file");
        // Terminals and FIFOs have to be written in place, because renaming a file over one would
        // replace the device or pipe node itself.
        case fs::file_type::character:
        case fs::file_type::fifo:
            destination.kind = Destination::Kind::stream;
            return destination;
        case fs::file_type::socket:
            destination.kind = Destination::Kind::socket;
            return destination;
        case fs::file_type::regular:
            break;
        default:
            refuse(destination, "it is not a regular file");
    }
#if !defined(_WIN32)
    // The file the shell opened for this process: a new file renamed over it
    // would not be what the shell writes to.
    if (isStreamOfThisProcess(destination.identity, STDOUT_FILENO) ||
        isStreamOfThisProcess(destination.identity, STDERR_FILENO)) {
        destination.kind = Destination::Kind::stream;
        return destination;
    }
#endif
    destination.kind = Destination::Kind::regularFile;
    // Resolving links here makes the later rename replace the file a link leads to and leave the
    // link in place. The folder is taken from the resolved path, so the staging file lands beside
    // the real file.
    destination.target = fs::canonical(path, error).string();
    destination.folder = folderOf(destination.target);
    checkWritable(destination);
    return destination;
}

std::string folderIdentity(const std::string& path, bool& exists) {
    std::error_code error;
    const fs::file_status link = fs::symlink_status(path, error);
    if (link.type() == fs::file_type::not_found) {
        if (error && error != std::errc::no_such_file_or_directory) {
            refuseFolder(path, std::strerror(error.value()));
        }
        // Checking the ancestors now reports a file or dangling link in the way before any folder
        // is made.
        checkAncestors(path);
        exists = false;
        return comingFolderIdentity(path);
    }
    const fs::file_status folder = fs::status(path, error);
    if (fs::is_symlink(link) && folder.type() == fs::file_type::not_found) {
        refuseFolder(path, dangling(path));
    }
    if (!fs::is_directory(folder)) {
        refuseFolder(path, std::strerror(ENOTDIR));
    }
    exists = true;
    return existingIdentity(path);
}

std::string folderOf(const std::string& path) {
    const auto separator = path.find_last_of(kSeparators);
    if (separator == std::string::npos) {
        return ".";
    }
    // Skips a run of separators before the name: "a//b" gives "a". If nothing but separators comes
    // before it, as in "/x", the first one is returned, so the root stays "/".
    const auto end = path.find_last_not_of(kSeparators, separator);
    return end == std::string::npos ? path.substr(0, 1) : path.substr(0, end + 1);
}

std::string nameOf(const std::string& path) {
    const auto separator = path.find_last_of(kSeparators);
    // For "out/" the part after the separator is empty, which findDestination relies on to refuse
    // it.
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    // Adds no second separator after "/" or "out/". For an empty folder both sides wrap to npos
    // and compare equal, so the bare name is returned.
    return folder.find_last_of(kSeparators) == folder.size() - 1 ? folder + name
                                                                 : folder + "/" + name;
}

std::string fileIdentity(const std::string& path) {
    return existingIdentity(path);
}

bool isStandardOutput(const Destination& destination) {
#if defined(_WIN32)
    (void)destination;
    return false;
#else
    // A file still to come has an identity with a name in it, so it cannot match a descriptor's
    // bare device and inode.
    return !destination.identity.empty() &&
           isStreamOfThisProcess(destination.identity, STDOUT_FILENO);
#endif
}
