#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "staging/destination.h"
#include "staging/staged_file.h"

// The files of one run, written together or not at all. Every destination
// is found first (expect), so that whatever is wrong is said before anything
// is written: a folder where a file must go, a file the user may not write,
// a dangling link, two outputs that name one file by whatever path or link.
// open() then makes the missing folders, checks that files can be made in
// each, and removes the staging files that killed runs left there. Each file
// is written under a staging name (staged_file.h) and commit() gives them all
// their real names; if one cannot be, those already renamed are put back.
// Until commit() succeeds, destroying it removes every staging file and the
// folders it made: a run that fails leaves every file as it was.
class StagedFiles {
  public:
    // Whether an output may name a file that another output of the same kind
    // named before (a script that shoots the same picture twice: the last
    // shot is the file) or any second naming is refused.
    enum class Repeats { refused, sameFile };
    // Whether an output's missing folder is made, or refused.
    enum class Folder { mustExist, made };

    explicit StagedFiles(Repeats repeats = Repeats::refused) : repeats_(repeats) {}
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Takes path as the destination of an output of the kind what ("trace
    // file") that by asks for ("--trace"); throws std::runtime_error, one
    // line, if it cannot be written there. A folder that does not exist is
    // refused unless it is one of the run's (expectFolder, Folder::made).
    // After open(), opens it at once.
    void expect(const std::string& path, const std::string& what, const std::string& by,
                Folder folder = Folder::mustExist);
    // A folder files go to, made if it does not exist.
    void expectFolder(const std::string& path);

    // The by of the output that is the same file as path, or "".
    std::string writerOf(const std::string& path) const;
    // Whether one of the files is this process's standard output.
    bool writesStandardOutput() const;

    // Makes the folders and checks them, removes what killed runs left in
    // them, waits for a reader of each FIFO (calling whileWaiting, which may
    // throw, every tenth of a second) and connects to each socket. Throws
    // std::runtime_error, one line, for what cannot be written after all.
    void open(const std::function<void()>& whileWaiting = {});

    // The path to write the expected path's content to: the same for the
    // same file.
    std::string stage(const std::string& path);

    // Gives every staged file its real name; gives the paths as the user
    // named them. Throws std::runtime_error with every file as it was and
    // nothing of the run left.
    std::vector<std::string> commit();

    // message with each staging path in it replaced by the real one: a
    // writer names the file it writes, the user knows it by its real name.
    std::string withRealNames(std::string message) const;

  private:
    struct Output {
        Destination destination;
        std::string by;
        int held = -1;  // a FIFO held open, a socket connected
        std::unique_ptr<StagedFile> file;
    };

    Output& find(const std::string& path);
    void prepare(Output& output);
    void prepareFolder(const std::string& folder, const Output& output);
    void makeFolders();
    void rollBack() noexcept;

    Repeats repeats_;
    std::deque<Output> outputs_;  // stays put as it grows
    std::unordered_map<std::string, Output*> byPath_, byIdentity_;
    std::vector<Output*> staged_;             // in the order staged
    std::vector<std::string> foldersToMake_;  // as named
    DestinationFolders folders_;              // those made, those seen
    std::set<std::string> preparedFolders_;
    std::vector<std::string> createdDirectories_;  // deepest last
    std::function<void()> whileWaiting_;
    bool opened_ = false, committed_ = false;
};
