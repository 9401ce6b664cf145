#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

// Where an output file goes, as found on disk before anything is written:
// what is there, which file a link leads to, and how the file is to be
// written. Finding it changes nothing on disk.
struct Destination {
    enum class Kind {
        newFile,      // nothing there yet: written under a staging name, renamed
        regularFile,  // replaced as a new file is made, keeping its mode and owner
        stream,       // a terminal, a device, a FIFO, or this process's own
                      // standard output or error: written through in place
        socket,       // a listening Unix socket: the file sent once complete
    };

    Kind kind = Kind::newFile;
    std::string path;    // as the user named it
    std::string what;    // the kind of output, for messages: "trace file"
    std::string target;  // links followed: the file made, replaced or written
    std::string folder;  // the folder of target, where the staging file goes
    // The same for two destinations exactly when they name one file, by any
    // path or link: a file's device and inode, or for a file still to come
    // its folder's and its name.
    std::string identity;
};

// The folders of a run's destinations: those the run makes, and what was
// found of each folder named so far (a run may have thousands of files in
// one folder: it is looked at once).
struct DestinationFolders {
    std::set<std::string> made;  // their identities (folderIdentity)
    std::map<std::string, std::pair<std::string, std::string>>
        seen;  // as named: real path, identity
};

// The destination at path, an output of the kind what ("trace file"). A
// folder, a block device, a dangling link, a file the user may not write or
// a folder that does not exist gives std::runtime_error with one line,
// "cannot write trace file 'PATH': REASON". A file in a missing folder is
// taken when folders.made holds that folder's identity: the run makes it.
Destination findDestination(const std::string& path, const std::string& what,
                            DestinationFolders& folders);

// What the output folder at path is: its identity, or std::runtime_error
// "output directory 'PATH' cannot be written: REASON" for a file, a dangling
// link or anything else in the way. A folder that does not exist yet has an
// identity of its own, the one a file in it will name. exists tells which.
std::string folderIdentity(const std::string& path, bool& exists);

// The folder a path names its file in ("." for a bare name), and the file's
// name in it ("" for a path ending in a separator).
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
// path in folder.
std::string inFolder(const std::string& folder, const std::string& name);

// The identity of the file at path (links followed), or "" if there is none.
std::string fileIdentity(const std::string& path);

// True if the file is this process's standard output.
bool isStandardOutput(const Destination& destination);
