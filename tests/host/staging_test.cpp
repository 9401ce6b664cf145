// The staging of a run's files on its own: what they are replaced with and
// when, what a failure leaves, and what is cleaned of killed runs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host_run.h"
#include "staging/staged_files.h"
#include "staging/staging_names.h"

namespace fs = std::filesystem;

namespace {

void writeText(const std::string& path, const std::string& text = "contents\n") {
    std::ofstream(path) << text;
}

// Expects each file of out and stages it, writing what it holds.
void stageAll(StagedFiles& files, const std::string& out, const std::vector<std::string>& names,
              const std::string& text = "new\n") {
    files.expectFolder(out);
    for (const std::string& name : names) {
        files.expect(out + "/" + name, "file", name);
    }
    for (const std::string& name : names) {
        writeText(files.stage(out + "/" + name), text);
    }
}

TEST(StagedFiles, CommitGivesTheRealNamesAndNothingElse) {
    TempDir dir;
    const std::string out = dir / "a/b";
    {
        StagedFiles files;
        files.expectFolder(out + "/");
        files.expect(out + "/one.png", "PNG file", "one");
        files.expect(out + "/two.gif", "GIF file", "two");
        writeText(files.stage(out + "/one.png"));
        writeText(files.stage(out + "/two.gif"));
        EXPECT_EQ(listDirectory(out).size(), 2u);  // both still under staging names
        EXPECT_EQ(files.commit(), (std::vector<std::string>{out + "/one.png", out + "/two.gif"}));
    }
    EXPECT_EQ(listDirectory(out), (std::vector<std::string>{"one.png", "two.gif"}));
}

TEST(StagedFiles, WithoutCommitRemovesItsFilesAndTheDirectoriesItMade) {
    TempDir dir;
    {
        StagedFiles files;
        stageAll(files, dir / "a/b", {"one.png", "two.gif"});
    }
    EXPECT_TRUE(listDirectory(dir.path()).empty());
}

TEST(StagedFiles, WithoutCommitKeepsWhatWasThereBefore) {
    TempDir dir;
    writeText(dir / "one.png");
    {
        StagedFiles files;
        stageAll(files, dir.path(), {"one.png", "two.gif"});
    }
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"one.png"});
    EXPECT_EQ(readFile(dir / "one.png"), "contents\n");
}

// A rename that fails when others are done: those are put back, old files
// and new names alike, and nothing of the run is left.
TEST(StagedFiles, AFailedCommitPutsBackTheFilesAlreadyRenamed) {
    TempDir dir;
    writeText(dir / "a.txt", "old a\n");
    writeText(dir / "c.txt", "old c\n");
    StagedFiles files;
    stageAll(files, dir.path(), {"a.txt", "b.txt", "c.txt", "d.txt"});
    // Since the checks: a folder with a file in it where d.txt goes.
    fs::create_directory(dir / "d.txt");
    writeText(dir / "d.txt/inside");
    EXPECT_THROW(files.commit(), std::runtime_error);
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"a.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(readFile(dir / "a.txt"), "old a\n");
    EXPECT_EQ(readFile(dir / "c.txt"), "old c\n");
}

TEST(StagedFiles, AReplacedFileKeepsItsModeAndOwner) {
    TempDir dir;
    writeText(dir / "private.trace", "old\n");
    ASSERT_EQ(chmod((dir / "private.trace").c_str(), 0600), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((dir / "private.trace").c_str(), 12345, 54321), 0);
    }
    {
        StagedFiles files;
        stageAll(files, dir.path(), {"private.trace"});
        files.commit();
    }
    struct stat after = {};
    ASSERT_EQ(stat((dir / "private.trace").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(after.st_uid, 12345u);
        EXPECT_EQ(after.st_gid, 54321u);
    }
    EXPECT_EQ(readFile(dir / "private.trace"), "new\n");
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"private.trace"});
}

// A link is followed, never replaced: the file it leads to is.
TEST(StagedFiles, ALinkStaysALinkAndTheFileItLeadsToIsReplaced) {
    TempDir dir;
    fs::create_directory(dir / "real");
    writeText(dir / "real/file.txt", "old\n");
    fs::create_symlink("real/file.txt", dir / "link.txt");
    fs::create_directory_symlink("real", dir / "folder");
    {
        StagedFiles files;
        files.expect(dir / "link.txt", "file", "--a");
        files.expect(dir / "folder/other.txt", "file", "--b");
        writeText(files.stage(dir / "link.txt"), "new\n");
        writeText(files.stage(dir / "folder/other.txt"), "other\n");
        files.commit();
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(fs::read_symlink(dir / "link.txt"), "real/file.txt");
    EXPECT_EQ(readFile(dir / "real/file.txt"), "new\n");
    EXPECT_EQ(readFile(dir / "real/other.txt"), "other\n");
    EXPECT_EQ(listDirectory(dir / "real"), (std::vector<std::string>{"file.txt", "other.txt"}));
}

// Two names of one file: one output's, refused for another output; for a
// repeat of the same kind of output, when asked, the same staged file.
TEST(StagedFiles, TwoOutputsOfOneFile) {
    TempDir dir;
    writeText(dir / "x.png");
    fs::create_symlink("x.png", dir / "y.png");
    StagedFiles refusing;
    refusing.expect(dir / "x.png", "PNG file", "--a");
    try {
        refusing.expect(dir / "y.png", "PNG file", "--b");
        ADD_FAILURE() << "a second output of one file was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "--a '" + dir / "x.png" + "' and --b '" + dir / "y.png" + "' name the same file");
    }
    EXPECT_EQ(refusing.writerOf(dir / "y.png"), "--a");

    StagedFiles repeating(StagedFiles::Repeats::sameFile);
    repeating.expect(dir / "x.png", "PNG file", "line 1");
    repeating.expect(dir / "./y.png", "PNG file", "line 2");
    EXPECT_EQ(repeating.stage(dir / "x.png"), repeating.stage(dir / "./y.png"));
    EXPECT_THROW(repeating.expect(dir / "y.png", "GIF file", "line 3"), std::runtime_error);
}

// The name that only just fits: its staging name, short, fits beside it.
TEST(StagedFiles, AnyNameThatFitsHasAStagingNameThatFits) {
    TempDir dir;
    const std::string name = std::string(250, 'n') + ".png";
    StagedFiles files;
    stageAll(files, dir.path(), {name});
    files.commit();
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{name});
    EXPECT_LE(stagingName().size(), 64u);
}

// What a killed run left is removed: the files of the host programs on this
// machine whose process is gone. Nothing else: another program's or the
// user's files, a live process's, another machine's, a link.
TEST(StagedFiles, OpenRemovesWhatKilledRunsLeftAndNothingElse) {
    TempDir dir;
    // ".plugin-host-TAG-PID-N.partial": this machine's TAG.
    const std::string mine = stagingName();
    const std::string tag = mine.substr(13, 8);
    const pid_t gone = fork();
    if (gone == 0) {
        _exit(0);
    }
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
    const std::vector<std::string> left = {".plugin-host-" + tag + "-" + dead + "-0.partial",
                                           ".plugin-viewer-" + tag + "-" + dead + "-17.partial"};
    const std::vector<std::string> kept = {
        ".plugin-host-" + tag + "-" + alive + "-0.partial",
        ".plugin-host-0badc0de-" + dead + "-0.partial",
        ".plugin-other-" + tag + "-" + dead + "-0.partial",
        ".plugin-host-" + tag + "-" + dead + "-0.partial.mine",
        ".notes." + dead + ".partial",
        "plugin-host-" + tag + "-" + dead + "-0.partial",
    };
    for (const std::string& name : left) {
        writeText(dir / name);
    }
    for (const std::string& name : kept) {
        writeText(dir / name);
    }
    const std::string link = ".plugin-host-" + tag + "-" + dead + "-1.partial";
    fs::create_symlink("elsewhere", dir / link);
    {
        StagedFiles files;
        files.expect(dir / "out.png", "PNG file", "--out");
        files.open();
    }
    std::vector<std::string> expected = kept;
    expected.push_back(link);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listDirectory(dir.path()), expected);
}

}  // namespace
