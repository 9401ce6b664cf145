#pragma once

#include <cstdio>
#include <string>

#include "command_line/options.h"
#include "staging/staged_files.h"

// The files of a plugin-host run: their names, and every one of them found
// and checked together before the plug-in is loaded, staged while the run
// writes them, and given their names together when it has gone well.

// frame-NNNN.png, the name of frame's picture under --png-frames, its number
// padded to as many digits as the run's count of frames has, four at least,
// so that the names sort in frame order.
std::string frameFileName(int frame, int frames);

// "1 frame", "2 frames".
std::string frameCount(int frames);

class RunFiles {
  public:
    // Every file the options name, checked: throws std::runtime_error (one
    // line) naming the user's file and what is wrong: a folder where a file
    // must go, a file that may not be written, a dangling link, two outputs
    // that are one file, an output that is the replayed trace or the
    // plug-in, frame files of an earlier run that would pass for this one's.
    // Nothing on disk changes.
    explicit RunFiles(const Options& options);

    // Before the first frame: makes the output folder, checks that files can
    // be made where they go, removes what killed runs left there, and waits
    // for the reader of a FIFO; a stop signal ends the wait.
    void open();

    // The path to write the output folder's file name ("animation.gif") to.
    std::string stage(const std::string& name) { return files_.stage(outPath(name)); }
    // The path to write the file at path (--trace, --fingerprints, --gltf) to.
    std::string stagePath(const std::string& path) { return files_.stage(path); }
    // Gives every file its real name, or none.
    void commit() { files_.commit(); }
    std::string withRealNames(const std::string& message) const {
        return files_.withRealNames(message);
    }

    const std::string& outDir() const { return outDir_; }
    // Where the run's report goes: standard output, unless one of the run's
    // files is standard output (--trace /dev/stdout), then standard error.
    std::FILE* report() const { return files_.writesStandardOutput() ? stderr : stdout; }

  private:
    std::string outPath(const std::string& name) const { return outDir_ + "/" + name; }
    void expectPictures(const Options& options);
    void refuseStaleFrames(const Options& options) const;
    void refuseOutputOnto(const std::string& input, const std::string& what) const;

    std::string outDir_;
    StagedFiles files_;
};
