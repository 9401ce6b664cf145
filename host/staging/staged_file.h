#pragma once

#include <string>

#include "staging/destination.h"

// One output file while a run writes it. A new or regular file is written
// under a staging name in its folder (staging_names.h) and replace() renames
// it over the real one, which keeps its mode (and, for root, its owner and
// group) and is kept aside until the run's other files are in place too, so
// that undo() can put it back. A stream (terminal, device, FIFO) is written
// in place and has nothing to replace. A socket's bytes go to an unnamed
// file, sent by replace() through the connection given.
//
// Destroying it before replace() removes the staging file; after replace()
// and before keep(), it undoes the replacement.
class StagedFile {
  public:
    // connection: for a socket, a connected descriptor, which it takes.
    explicit StagedFile(const Destination& destination, int connection = -1);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const Destination& destination() const { return destination_; }
    // The path to write the file's content to.
    const std::string& temporary() const { return temporary_; }

    // Gives the file its real name, or sends it; throws std::runtime_error
    // "cannot write WHAT 'PATH': REASON" and leaves everything as it was.
    void replace();
    // After replace(): puts back what was there before.
    void undo() noexcept;
    // After replace(), once every file of the run is in place: drops the old
    // file kept aside.
    void keep() noexcept;

  private:
    [[noreturn]] void fail(const std::string& reason) const;
    void send();

    Destination destination_;
    std::string temporary_;
    std::string keptAside_;              // the file replaced, under a staging name
    int buffer_ = -1, connection_ = -1;  // a socket's
    enum class State { staged, replaced, settled } state_ = State::staged;
};
