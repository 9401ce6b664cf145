// Every kind of hostile input, and a run stopped by a signal: one line naming
// the problem, the exit code, and the user's folder exactly as it was, with
// no temporary file left in it. Some outputs are written through and left in
// place, devices, FIFOs and sockets: a run to them goes well and leaves the
// folder as it was too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host_run.h"
#include "session/quoted_input.h"

namespace fs = std::filesystem;

namespace {

// What a case has in the user's folder beyond what every case has.
enum class Special {
    none,
    device,              // null: the system's null device, and devlink, a link to it
    blockDevice,         // disk.glb
    contactSheetFolder,  // contact-sheet.png is a folder
    fifoReader,          // a process reads fifo
    socketListener,      // a process listens on live.sock
};

struct HostileCase {
    const char* name;
    std::vector<std::string> arguments;  // "{dir}" stands for the user's folder, "{out}"
                                         // for another, where a run that goes well writes
    std::string message;     // a part of the last line on stderr; of stdout for exit code 0
    int signal = 0;          // sent once the run is under way
    int ignoredAtStart = 0;  // ignored when the run starts (nohup), and sent first
    int exitCode = 1;
    Special special = Special::none;
};

void PrintTo(const HostileCase& input, std::ostream* os) {
    *os << input.name;
}

const std::string kPlugin = ZORBEL_MODULE_PATH;
const std::string kSmall = "--size=16x16";

std::vector<HostileCase> hostileCases() {
    std::vector<HostileCase> cases = {
        // Files the run must not lose.
        {"TraceKeptOnUnknownLabel",
         {"--trace", "{dir}/keep.trace", "--set", "nosuch=1", kPlugin},
         "unknown control label 'nosuch'"},
        {"ReplayOntoItself",
         {"--replay", "{dir}/run.trace", "--trace", "{dir}/run.trace", kPlugin},
         "--trace and --replay name the same file '{dir}/run.trace'"},
        {"ReplayOntoItsLink",
         {"--replay", "{dir}/run.trace", "--trace", "{dir}/link.trace", "--no-render", kPlugin},
         "--trace and --replay name the same file"},
        {"TraceIsAFolder",
         {"--trace", "{dir}/sub", kPlugin},
         "cannot write trace file '{dir}/sub': Is a directory"},
        {"TraceInAMissingFolder",
         {"--trace", "{dir}/none/t.trace", kPlugin},
         "cannot write trace file '{dir}/none/t.trace': No such file or directory"},
        {"FingerprintsIsAFolder",
         {"--fingerprints", "{dir}/sub", kPlugin},
         "cannot write fingerprints file '{dir}/sub': Is a directory"},
        {"FingerprintsInAMissingFolder",
         {"--fingerprints", "{dir}/none/f.txt", kPlugin},
         "cannot write fingerprints file '{dir}/none/f.txt': No such file or directory"},
        {"FingerprintsOntoTheTrace",
         {"--trace", "{dir}/new.trace", "--fingerprints", "{dir}/sub/../new.trace", kPlugin},
         "--trace '{dir}/new.trace' and --fingerprints '{dir}/sub/../new.trace' name the same "
         "file"},
        {"FingerprintsOntoTheReplayedTracesLink",
         {"--replay", "{dir}/run.trace", "--trace", "{dir}/t", "--fingerprints", "{dir}/link.trace",
          kPlugin},
         "--fingerprints and --replay name the same file '{dir}/run.trace'"},
        {"FingerprintsKeptOnUnknownLabel",
         {"--fingerprints", "{dir}/keep.trace", "--set", "nosuch=1", kPlugin},
         "unknown control label 'nosuch'"},
        {"StaleFrames",
         {"--png-frames", "--frames", "3", kSmall, kPlugin},
         "--png-frames: '{dir}/frame-0003.png' and 1 more of an earlier run lie beyond this "
         "run's 3 frames"},
        // What a replay fixes, and replay traces that are wrong.
        {"ReplayWithSet",
         {"--replay", "{dir}/run.trace", "--trace", "{dir}/t", "--set", "zorbel=1", kPlugin},
         "--set cannot go with --replay"},
        {"ReplayWithStep",
         {"--replay", "{dir}/run.trace", "--trace", "{dir}/t", "--step", "0.1", kPlugin},
         "--step cannot go with --replay"},
        {"ReplayWithStart",
         {"--replay", "{dir}/run.trace", "--trace", "{dir}/t", "--start=1", kPlugin},
         "--start cannot go with --replay"},
        {"ReplayBeyondItsFrames",
         {"--replay", "{dir}/run.trace", "--trace", "{dir}/t", "--frames", "4", kPlugin},
         "--frames: 4 is beyond the 3 frames of the replay trace '{dir}/run.trace'"},
        {"ReplayWrongValueCount",
         {"--replay", "{dir}/count.trace", "--trace", "{dir}/t", "--no-render", kPlugin},
         "replay trace '{dir}/count.trace' line 30: 'getTime' has 2 values, it takes 1"},
        {"ReplayWithoutItsEnd",
         {"--replay", "{dir}/cut.trace", "--trace", "{dir}/t", "--no-render", kPlugin},
         "replay trace '{dir}/cut.trace' is truncated: it ends at line"},
        {"ReplayCutMidLine",
         {"--replay", "{dir}/half.trace", "--trace", "{dir}/t", "--no-render", kPlugin},
         "replay trace '{dir}/half.trace' is truncated: line 30 is cut short"},
        {"ReplayLineTooLong",
         {"--replay", "{dir}/long.trace", "--trace", "{dir}/t", "--no-render", kPlugin},
         "replay trace '{dir}/long.trace' line 2 is longer than 65536 bytes"},
        {"ReplayFolder",
         {"--replay", "{dir}/sub", "--trace", "{dir}/t", "--no-render", kPlugin},
         "replay trace '{dir}/sub' is not a regular file"},
        {"ReplayNotATrace",
         {"--replay", "{dir}/text.so", "--trace", "{dir}/t", "--no-render", kPlugin},
         "'{dir}/text.so' is not a boundary trace"},
        // A clock that would not be finite or would not move.
        {"StepTooLong",
         {"--step", "1e308", kPlugin},
         "--step: '1e+308' would give the clock a time "
         "that is not finite at frame 2"},
        {"StepZero", {"--step", "0", kPlugin}, "--step: '0' would stop the clock at frame 1"},
        {"StartTooLate", {"--start", "1e17", kPlugin}, "--start: '1e+17' would stop the clock"},
        {"InfiniteStart", {"--start", "inf", kPlugin}, "--start: 'inf' is not a finite number"},
        // The number syntax, one for both tools.
        {"SignTwice", {"--frames", "+-3", kPlugin}, "--frames: '+-3' is not a whole number"},
        {"HexStep", {"--step", "0x1p-5", kPlugin}, "--step: '0x1p-5' is not a number"},
        {"FractionalFrames", {"--frames", "2.5", kPlugin}, "--frames: '2.5' is not a whole number"},
        {"NanStep", {"--step", "nan", kPlugin}, "--step: 'nan' is not a finite number"},
        {"MalformedValue", {"--set", "zorbel=1.0.0", kPlugin}, "'1.0.0' is not a number"},
        {"EmptyValue", {"--set", "bounce=", kPlugin}, "--set bounce: '' is not a number"},
        {"OverflowingValue", {"--set", "bounce=1e999", kPlugin}, "'1e999' is not a finite number"},
        {"TooSmallSize", {"--size", "8x8", kPlugin}, "--size: '8x8' is not WIDTHxHEIGHT"},
        // The rest of the command line, the plug-in and the output folder.
        {"MissingPluginFile", {"{dir}/absent.so"}, "plug-in file '{dir}/absent.so' does not exist"},
        {"NotAPlugin", {"{dir}/text.so"}, "cannot load plug-in '{dir}/text.so'"},
        {"InitFails", {fixtureModule("init_fails")}, "init returned false"},
        {"SettingWithoutValue", {"--set", "zorbel", kPlugin}, "'zorbel' is not LABEL=VALUE"},
        {"UnknownOption", {"--colour", "red", kPlugin}, "unknown option '--colour'"},
        {"OptionWithoutValue", {kPlugin, "--frames"}, "option --frames needs a value"},
        {"FlagWithValue", {"--png-frames=yes", kPlugin}, "option --png-frames takes no value"},
        {"NoPlugin", {"--frames", "3"}, "no plug-in file given"},
        {"TwoPlugins", {kPlugin, kPlugin}, "more than one plug-in file given"},
        {"OutputIsAFile",
         {"--out", "{dir}/text.so", kPlugin},
         "output directory '{dir}/text.so' cannot be written"},
        {"OutputBelowAFile",
         {"--out", "{dir}/text.so/sub", kPlugin},
         "output directory '{dir}/text.so/sub' cannot be written"},
        // Devices, FIFOs and sockets are written through, never replaced.
        {"TraceToADevice",
         {"--frames", "1", kSmall, "--out", "{out}", "--trace", "{dir}/null", kPlugin},
         "plugin-host: played 1 frame",
         0,
         0,
         0,
         Special::device},
        {"TraceToALinkToADevice",
         {"--frames", "1", kSmall, "--out", "{out}", "--trace", "{dir}/devlink", kPlugin},
         "plugin-host: played 1 frame",
         0,
         0,
         0,
         Special::device},
        {"TraceToAFifo",
         {"--frames", "2", kSmall, "--out", "{out}", "--trace", "{dir}/fifo", kPlugin},
         "plugin-host: played 2 frames",
         0,
         0,
         0,
         Special::fifoReader},
        {"TraceToASocket",
         {"--frames", "2", kSmall, "--out", "{out}", "--trace", "{dir}/live.sock", kPlugin},
         "plugin-host: played 2 frames",
         0,
         0,
         0,
         Special::socketListener},
        {"TraceToASocketNoOneListensOn",
         {"--frames", "1", kSmall, "--trace", "{dir}/deaf.sock", kPlugin},
         "cannot write trace file '{dir}/deaf.sock': Connection refused"},
        {"GltfToABlockDevice",
         {"--gltf", "{dir}/disk.glb", kPlugin},
         "cannot write glTF file '{dir}/disk.glb': it is a block device",
         0,
         0,
         1,
         Special::blockDevice},
        // Two outputs of one file, by its name or a link.
        {"TraceIsAFrame",
         {"--png-frames", "--frames", "5", kSmall, "--trace", "{dir}/frame-0001.png", kPlugin},
         "--png-frames and --trace name the same file '{dir}/frame-0001.png'"},
        {"TraceIsTheAnimation",
         {"--trace", "{dir}/animation.gif", kPlugin},
         "--out and --trace name the same file '{dir}/animation.gif'"},
        {"GltfIsTheTrace",
         {"--gltf", "{dir}/x.glb", "--trace", "{dir}/x.glb", kPlugin},
         "--trace and --gltf name the same file '{dir}/x.glb'"},
        {"GltfIsTheTraceByALink",
         {"--gltf", "{dir}/keep-link.glb", "--trace", "{dir}/keep.trace", kPlugin},
         "--trace '{dir}/keep.trace' and --gltf '{dir}/keep-link.glb' name the same file"},
        {"GltfIsTheReplayedTrace",
         {"--replay", "{dir}/run.trace", "--gltf", "{dir}/link.glb", kPlugin},
         "--gltf and --replay name the same file '{dir}/run.trace'"},
        // A folder where a file must go: refused before any file is replaced.
        {"ContactSheetIsAFolder",
         {"--frames", "2", kSmall, kPlugin},
         "cannot write PNG file '{dir}/contact-sheet.png': Is a directory",
         0,
         0,
         1,
         Special::contactSheetFolder},
        // A file marked read-only, even to root; links that lead nowhere.
        {"ReadOnlyGltf",
         {"--gltf", "{dir}/ball.glb", kPlugin},
         "cannot write glTF file '{dir}/ball.glb': it is read-only (mode 0444)"},
        {"OutIsADanglingLink",
         {"--out", "{dir}/dangling", kPlugin},
         "output directory '{dir}/dangling' cannot be written: '{dir}/dangling' is a link to "
         "'nowhere', which does not exist"},
        {"TraceIsADanglingLink",
         {"--trace", "{dir}/dangling", kPlugin},
         "cannot write trace file '{dir}/dangling': '{dir}/dangling' is a link to 'nowhere', "
         "which does not exist"},
        {"OutIsALinkToAFolder",
         {"--frames", "1", kSmall, "--out", "{dir}/outlink", kPlugin},
         "plugin-host: played 1 frame",
         0,
         0,
         0},
        // Any name that fits on its own, its staging name fits beside it.
        {"LongTraceName",
         {"--frames", "1", kSmall, "--out", "{out}", "--trace",
          "{out}/" + std::string(244, 't') + ".trace", kPlugin},
         "plugin-host: played 1 frame",
         0,
         0,
         0},
        // What editors do to a trace is undone; bad input is shown escaped and cut.
        {"ReplayAsAnEditorSavedIt",
         {"--replay", "{dir}/edited.trace", "--no-render", "--trace", "{out}/t", kPlugin},
         "plugin-host: replayed 3 frames",
         0,
         0,
         0},
        {"GarbageValue",
         {"--set", "bounce=\x01\xff\x1b[2J", kPlugin},
         "--set bounce: '\\x01\\xff\\x1b[2J' is not a number"},
        {"HundredThousandDigits",
         {"--frames", std::string(100000, '7'), kPlugin},
         "--frames: '" + std::string(kShownCharacters, '7') +
             "...' (100000 bytes) is not a whole number from 1 to 100000"},
        {"LabelWithALineEnd",
         {"--set", "back\ntime=1", kPlugin},
         "unknown control label 'back\\ntime'"},
        // A newcomer's runs: the pictures of a trace again; the bake into the
        // run's own folder before it is made.
        {"ReplayAlone",
         {"--replay", "{dir}/run.trace", "--out", "{out}", kPlugin},
         "plugin-host: played 3 frames",
         0,
         0,
         0},
        {"GltfIntoTheRunsNewFolder",
         {"--frames", "1", kSmall, "--out", "{out}/new", "--gltf", "{out}/new/ball.glb", kPlugin},
         "{out}/new/ball.glb (glTF 2.0, 1 frame",
         0,
         0,
         0},
        // Frame files numbered for another count of frames would pass for this run's.
        {"FramesNumberedForAnotherCount",
         {"--png-frames", "--frames", "10000", kSmall, kPlugin},
         "--png-frames: '{dir}/frame-0000.png' and 4 more of an earlier run are numbered unlike "
         "this run's 10000 frames"},
    };
    for (const char* entry :
         {"getExportModelName", "patchControl", "assignID", "init", "redraw_driver"}) {
        cases.push_back({entry,
                         {fixtureModule(std::string("without_") + entry)},
                         std::string("has no entry point '") + entry + "'"});
    }
    // A run stopped part-way, with its temporaries on disk, over the
    // user's earlier frames and trace: the longest run of four-digit frame
    // names.
    const std::vector<std::string> longRun = {
        "--frames",         "9999",           "--png-frames",           kSmall, "--trace",
        "{dir}/keep.trace", "--fingerprints", "{dir}/run.fingerprints", kPlugin};
    cases.push_back({"Interrupted", longRun, "stopped by SIGINT", SIGINT});
    cases.push_back({"Terminated", longRun, "stopped by SIGTERM", SIGTERM});
    cases.push_back({"HungUp", longRun, "stopped by SIGHUP", SIGHUP});
    // Under nohup a hang-up does not stop the run; the kill after it does.
    cases.push_back({"HungUpUnderNohup", longRun, "stopped by SIGTERM", SIGTERM, SIGHUP});
    return cases;
}

std::string withDir(std::string text, const std::string& dir, const std::string& name = "{dir}") {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) {
        text.replace(at, name.size(), dir);
    }
    return text;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every entry of a folder, what it is and what it holds, byte for byte, with
// its mode and owner.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        struct stat file = {};
        EXPECT_EQ(lstat(path.c_str(), &file), 0) << path;
        const std::string device =
            std::to_string(major(file.st_rdev)) + "," + std::to_string(minor(file.st_rdev));
        std::string& shown = entries[entry.path().filename().string()];
        shown = S_ISLNK(file.st_mode)    ? "link to " + fs::read_symlink(entry).string()
                : S_ISDIR(file.st_mode)  ? "folder"
                : S_ISFIFO(file.st_mode) ? "FIFO"
                : S_ISSOCK(file.st_mode) ? "socket"
                : S_ISCHR(file.st_mode)  ? "character device " + device
                : S_ISBLK(file.st_mode)  ? "block device " + device
                                         : readFile(path);
        shown += " mode " + std::to_string(file.st_mode & 07777) + " owner " +
                 std::to_string(file.st_uid) + ":" + std::to_string(file.st_gid);
    }
    return entries;
}

// A Unix socket bound at path; listening if asked. -1 if it cannot be made.
int boundSocket(const std::string& path, bool listening) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::strcpy(address.sun_path, path.c_str());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (listening && listen(socket, 1) != 0)) {
        close(socket);
        return -1;
    }
    return socket;
}

// All that can be read from the descriptor, which it closes.
std::string readAll(int descriptor) {
    std::string text;
    char block[4096];
    for (ssize_t count; (count = read(descriptor, block, sizeof block)) != 0;) {
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        text.append(block, static_cast<std::size_t>(count));
    }
    close(descriptor);
    return text;
}

// A process at the other end of a FIFO or a socket, reading what the run
// writes there until it ends.
using Reader = std::future<std::string>;

// Opened before the run starts, so that the run finds its reader.
Reader fifoReader(const std::string& path) {
    const int fifo = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fifo, 0) << path;
    fcntl(fifo, F_SETFL, fcntl(fifo, F_GETFL) & ~O_NONBLOCK);
    return std::async(std::launch::async, [fifo] {
        // A FIFO with no writer yet reads as ended: wait for the run's.
        std::string text;
        for (int tries = 0; tries < 3000 && text.empty(); ++tries) {
            char block[4096];
            const ssize_t count = read(fifo, block, sizeof block);
            if (count > 0) {
                text.append(block, static_cast<std::size_t>(count));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return text + readAll(fifo);
    });
}

Reader socketReader(int listening) {
    return std::async(std::launch::async, [listening] {
        const int connection = accept(listening, nullptr, nullptr);
        close(listening);
        return connection < 0 ? std::string() : readAll(connection);
    });
}

class HostileInputTest : public testing::TestWithParam<HostileCase> {
  protected:
    // A real 3-frame trace to replay, made once.
    static void SetUpTestSuite() {
        recorded_ = new TempDir;
        const HostRun run = runHost({kPlugin, "--frames", "3", kSmall, "--out", *recorded_ / "out",
                                     "--trace", *recorded_ / "run.trace"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    static void TearDownTestSuite() {
        delete recorded_;
        recorded_ = nullptr;
    }

    // The user's folder: an earlier run's pictures and frames, a trace of
    // their own, a trace to replay and broken copies of it.
    void SetUp() override {
        writeText(dir_ / "text.so", "not a shared object\n");
        writeText(dir_ / "keep.trace", "the user's own trace\n");
        writeText(dir_ / "animation.gif", "an earlier run's GIF\n");
        writeText(dir_ / "contact-sheet.png", "an earlier run's sheet\n");
        for (int frame = 0; frame < 5; ++frame) {
            writeText(dir_ / ("frame-000" + std::to_string(frame) + ".png"), "an earlier frame\n");
        }
        const std::string trace = readFile(*recorded_ / "run.trace");
        writeText(dir_ / "run.trace", trace);
        fs::create_symlink("run.trace", dir_ / "link.trace");
        writeText(dir_ / "cut.trace", trace.substr(0, trace.size() - 4));  // no "end\n"
        const auto firstClock = trace.find("\ngetTime -> 0x0p+0\n");
        ASSERT_NE(firstClock, std::string::npos);
        writeText(dir_ / "half.trace", trace.substr(0, firstClock + 14));  // "getTime -> 0"
        std::string count = trace;
        count.insert(firstClock + 18, " 0x1p+0");
        writeText(dir_ / "count.trace", count);
        writeText(dir_ / "long.trace", "boundary-trace 1\n" + std::string(70000, 'a') + "\nend\n");
        std::string edited = "\xef\xbb\xbf";  // a byte-order mark, and Windows line ends
        for (const char c : trace) {
            edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        writeText(dir_ / "edited.trace", edited);
        fs::create_directory(dir_ / "sub");
        // Links to a file, to a folder and to nothing, a FIFO, a socket no
        // one listens on, a file no one may write.
        fs::create_symlink("keep.trace", dir_ / "keep-link.glb");
        fs::create_symlink("run.trace", dir_ / "link.glb");
        fs::create_directory_symlink(out_.path(), dir_ / "outlink");
        fs::create_symlink("nowhere", dir_ / "dangling");
        ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
        const int deaf = boundSocket(dir_ / "deaf.sock", false);
        ASSERT_GE(deaf, 0);
        close(deaf);
        writeText(dir_ / "ball.glb", "the user's own model\n");
        fs::permissions(dir_ / "ball.glb",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    // What the case needs beyond: false if it cannot be made here.
    bool makeSpecial(Special special) {
        switch (special) {
            case Special::device:
                if (mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                    return false;
                }
                fs::create_symlink("null", dir_ / "devlink");
                return true;
            case Special::blockDevice:
                return mknod((dir_ / "disk.glb").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
            case Special::contactSheetFolder:
                fs::remove(dir_ / "contact-sheet.png");
                fs::create_directory(dir_ / "contact-sheet.png");
                writeText(dir_ / "contact-sheet.png/inside", "kept\n");
                return true;
            case Special::socketListener:
                listening_ = boundSocket(dir_ / "live.sock", true);
                return listening_ >= 0;
            case Special::fifoReader:
            case Special::none:
                return true;
        }
        return true;
    }

    HostRun run(const HostileCase& test) {
        std::vector<std::string> arguments;
        bool ownOutput = false;
        for (const std::string& argument : test.arguments) {
            arguments.push_back(withDir(withDir(argument, dir_.path()), out_.path(), "{out}"));
            ownOutput = ownOutput || argument == "--out";
        }
        if (!ownOutput) {
            arguments.insert(arguments.begin(), {"--out", dir_.path()});
        }
        return test.signal == 0 ? runHost(arguments)
                                : runAndSignal(arguments, test.signal, test.ignoredAtStart);
    }

    // Sends the signal once a temporary file of the run is in the folder.
    HostRun runAndSignal(const std::vector<std::string>& arguments, int signal, int ignored) {
        TempDir capture;
        const pid_t child = fork();
        if (child == 0) {
            std::vector<char*> argv{const_cast<char*>(PLUGIN_HOST_PATH)};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            if (freopen((capture / "out").c_str(), "w", stdout) == nullptr ||
                freopen((capture / "err").c_str(), "w", stderr) == nullptr) {
                _exit(127);
            }
            if (ignored != 0) {
                ::signal(ignored, SIG_IGN);
            }
            execv(PLUGIN_HOST_PATH, argv.data());
            _exit(127);
        }
        const auto staged = [&] {
            for (const std::string& name : listDirectory(dir_.path())) {
                if (name.ends_with(".partial")) {
                    return true;
                }
            }
            return false;
        };
        // Bounded, so that a host that never starts fails instead of hanging.
        for (int wait = 0; wait < 3000 && !staged(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(staged()) << "the run wrote no temporary file";
        if (ignored != 0) {
            kill(child, ignored);
            // Long enough for a run that heeded it to stop at its next frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        HostRun result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile(capture / "out");
        result.err = readFile(capture / "err");
        return result;
    }

    static TempDir* recorded_;
    TempDir out_;
    TempDir dir_;
    int listening_ = -1;
};

TempDir* HostileInputTest::recorded_ = nullptr;

TEST_P(HostileInputTest, SaysWhatIsWrongInOneLineAndLeavesTheFolderAsItWas) {
    const HostileCase& test = GetParam();
    if (!makeSpecial(test.special)) {
        GTEST_SKIP() << "cannot make the special file here (device nodes need root)";
    }
    const std::map<std::string, std::string> before = snapshot(dir_.path());
    Reader reader;
    if (test.special == Special::fifoReader) {
        reader = fifoReader(dir_ / "fifo");
    } else if (test.special == Special::socketListener) {
        reader = socketReader(listening_);
    }

    const HostRun result = run(test);

    EXPECT_EQ(snapshot(dir_.path()), before);
    if (reader.valid()) {
        // The whole trace went through, once.
        const std::string trace = reader.get();
        EXPECT_EQ(trace.rfind("boundary-trace 1\n", 0), 0u) << trace.substr(0, 100);
        EXPECT_TRUE(trace.ends_with("\nend\n")) << trace.substr(0, 100);
        EXPECT_EQ(trace.find("boundary-trace", 1), std::string::npos);
    }
    if (test.exitCode == 0) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find(withDir(test.message, out_.path(), "{out}")), std::string::npos)
            << result.out;
        EXPECT_EQ(result.err.find("error"), std::string::npos) << result.err;
        return;
    }
    EXPECT_EQ(result.exitCode, test.signal == 0 ? 1 : 128 + test.signal);
    // A stopped run has said that it started rendering; an error is all it says.
    const std::string::size_type lastLine = result.err.rfind('\n', result.err.size() - 2);
    const std::string said = test.signal == 0 || lastLine == std::string::npos
                                 ? result.err
                                 : result.err.substr(lastLine + 1);
    EXPECT_EQ(said.rfind(test.signal == 0 ? "plugin-host: error: " : "plugin-host: ", 0), 0u)
        << result.err;
    EXPECT_NE(said.find(withDir(test.message, dir_.path())), std::string::npos) << result.err;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << result.err;
    EXPECT_LE(said.size(), 300u) << result.err;
    EXPECT_EQ(result.out.find("plugin-host"), std::string::npos) << result.out;  // no report
}

INSTANTIATE_TEST_SUITE_P(Host, HostileInputTest, testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard output that cannot be written: the exit code says so, and a line
// on standard error, whatever was to be written there.
TEST(StandardOutput, AFailedWriteIsAnError) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--version"},
        {"--list-controls", kPlugin},
        {"--frames", "1", kSmall, "--out", dir / "out", kPlugin},  // the run's report
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        std::vector<std::string> command = {"-c", "exec \"$0\" \"$@\" >/dev/full",
                                            PLUGIN_HOST_PATH};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const HostRun run = runProgram("sh", command);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.ends_with(
            "plugin-host: error: cannot write standard output: No space left on device\n"))
            << run.err;
    }
    // A pipe its reader has closed is a write error too, not a signal.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const std::string err = dir / "err";
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        if (freopen(err.c_str(), "w", stderr) == nullptr) {
            _exit(127);
        }
        execl(PLUGIN_HOST_PATH, PLUGIN_HOST_PATH, "--help", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(readFile(err), "plugin-host: error: cannot write standard output: Broken pipe\n");
}

// Standard output as the trace's file, a pipe or a file the shell opened:
// the trace is written through it, and the report goes to standard error.
TEST(StandardOutput, TracedToItHoldsTheTraceAlone) {
    TempDir dir;
    for (const char* through : {"cat", "file"}) {
        SCOPED_TRACE(through);
        const std::string command =
            std::string("\"$0\" --frames 2 --size=16x16 --out \"$1\" --trace /dev/stdout \"$2\"") +
            (std::string(through) == "cat" ? " | cat" : "");
        const HostRun run =
            runProgram("sh", {"-c", command, PLUGIN_HOST_PATH, dir / "out", kPlugin});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.rfind("boundary-trace 1\n", 0), 0u) << run.out.substr(0, 100);
        EXPECT_TRUE(run.out.ends_with("\nend\n")) << run.out.substr(run.out.size() - 100);
        EXPECT_NE(run.err.find("plugin-host: played 2 frames"), std::string::npos) << run.err;
    }
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"out"});
}

// A file replaced keeps who may read it, and, under root, whose it is.
TEST(ReplacedFiles, KeepTheirModeAndOwner) {
    TempDir dir;
    writeText(dir / "private.trace", "the user's own trace\n");
    fs::permissions(dir / "private.trace", fs::perms::owner_read | fs::perms::owner_write);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((dir / "private.trace").c_str(), 4321, 8765), 0);
    }
    const HostRun run = runHost(
        {"--frames", "1", kSmall, "--out", dir / "out", "--trace", dir / "private.trace", kPlugin});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat file = {};
    ASSERT_EQ(stat((dir / "private.trace").c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(file.st_uid, 4321u);
        EXPECT_EQ(file.st_gid, 8765u);
    }
    EXPECT_EQ(readFile(dir / "private.trace").rfind("boundary-trace 1\n", 0), 0u);
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"out", "private.trace"}));
}

// A run killed with no chance to clean up leaves its staging files; the next
// run in the folder removes them, and only them.
TEST(KilledRuns, LeaveStagingFilesThatTheNextRunRemoves) {
    TempDir dir;
    writeText(dir / ".notes.partial", "the user's own\n");
    const pid_t child = fork();
    if (child == 0) {
        if (freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(127);
        }
        execl(PLUGIN_HOST_PATH, PLUGIN_HOST_PATH, "--frames", "9999", "--png-frames",
              kSmall.c_str(), "--out", dir.path().c_str(), "--trace", (dir / "t.trace").c_str(),
              kPlugin.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto left = [&] {
        std::vector<std::string> names;
        for (const std::string& name : listDirectory(dir.path())) {
            if (name.starts_with(".plugin-host-")) {
                names.push_back(name);
            }
        }
        return names;
    };
    for (int wait = 0; wait < 3000 && left().size() < 3; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_GE(left().size(), 3u);

    const HostRun run = runHost({"--frames", "1", kSmall, "--out", dir.path(), kPlugin});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(left(), std::vector<std::string>{});
    EXPECT_EQ(listDirectory(dir.path()),
              (std::vector<std::string>{".notes.partial", "animation.gif", "contact-sheet.png"}));
}

}  // namespace
