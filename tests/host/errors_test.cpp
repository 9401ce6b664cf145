// Every kind of hostile input, and a run stopped by a signal: one line naming
// the problem, the exit code, and the user's folder exactly as it was, with
// no temporary file left in it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host_run.h"

namespace fs = std::filesystem;

namespace {

struct HostileCase {
    const char* name;
    std::vector<std::string> arguments;  // "{dir}" stands for the user's folder
    std::string message;                 // a part of the last line on stderr
    int signal = 0;                      // sent once the run is under way
    int ignoredAtStart = 0;              // ignored when the run starts (nohup), and sent first
    std::string awaited = "";            // on stdout before the signal is sent
    int fileSizeLimit = 0;               // in KiB, the run's limit (ulimit -f)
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
    };
    // A plug-in file cut short (a copy still in progress) or damaged.
    const auto cutShort = [](const std::string& file, const std::string& what) {
        return "plug-in file '{dir}/" + file + "' is cut short or damaged: the end of " + what;
    };
    cases.push_back({"PluginCutShort", {"{dir}/cut.so"}, cutShort("cut.so", "its segment")});
    cases.push_back(
        {"PluginWithoutItsEnd", {"{dir}/end.so"}, cutShort("end.so", "its section headers")});
    cases.push_back(
        {"PluginHeaderOnly", {"{dir}/header.so"}, cutShort("header.so", "its program headers")});
    cases.push_back({"PluginHeadersMoved",
                     {"{dir}/moved.so"},
                     cutShort("moved.so", "its program headers (byte 4294967")});
    cases.push_back({"PluginOfNoElfClass",
                     {"{dir}/class.so"},
                     "plug-in file '{dir}/class.so' is damaged: its ELF class 9 is neither 32 "
                     "nor 64 bits"});
    // A plug-in that fails inside its calls, with the user's trace and
    // frames at stake and the run's own staged beside them.
    const auto failing = [](const std::string& fault) {
        return std::vector<std::string>{
            "--png-frames",     "--frames",          "5", kSmall, "--trace",
            "{dir}/keep.trace", fixtureModule(fault)};
    };
    const auto named = [](const std::string& fault, const std::string& what) {
        return "plug-in '" + fixtureModule(fault) + "' " + what + "; no file written or changed";
    };
    cases.push_back(
        {"PluginCrashes", failing("crashes"),
         named("crashes", "crashed (SIGSEGV, a bad memory access) in redraw_driver at frame 2")});
    cases.push_back(
        {"PluginAborts", failing("aborts"), named("aborts", "aborted (SIGABRT) in init")});
    cases.push_back(
        {"PluginTraps", failing("traps"),
         named("traps", "crashed (SIGFPE, an arithmetic trap) in redraw_driver at frame 1")});
    cases.push_back({"PluginExits", failing("exits"),
                     named("exits", "called exit(0) in redraw_driver at frame 1")});
    cases.push_back({"PluginOverrunsTheNameBuffer", failing("overruns"),
                     named("overruns",
                           "wrote its model name past the end of the host's 256-byte buffer in "
                           "getExportModelName")});
    cases.push_back(
        {"PluginThrows", failing("throws"),
         "plug-in '" + fixtureModule("throws") +
             "' threw an exception in redraw_driver at frame 1: the fixture's frame 1"});
    // A plug-in that never returns: a stop signal still ends the run at once.
    for (const auto& [name, signal] : {std::pair{"PluginHangsInterrupted", SIGINT},
                                       std::pair{"PluginHangsTerminated", SIGTERM}}) {
        cases.push_back({name, failing("hangs"),
                         std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                             " while plug-in '" + fixtureModule("hangs") +
                             "' was in redraw_driver at frame 2; no file written or changed",
                         signal, 0, "fixture: hanging\n"});
    }
    // What is wrong at a frame ends the run there, not at its end: the
    // diverged ball's frame 1045 of 100000, a trace file that stops growing.
    cases.push_back({"GltfOfADivergedBall",
                     {"--frames", "100000", kSmall, "--gltf", "{dir}/ball.glb", kPlugin},
                     "--gltf: frame 1045: a vertex is not a finite float"});
    cases.push_back({"GltfTimesThatStopAsFloats",
                     {"--start", "1e7", "--step", "1e-3", "--gltf", "{dir}/ball.glb", kPlugin},
                     "--gltf: frame 1's time is not after frame 0's as a float"});
    HostileCase tooLarge{"TraceFileTooLarge",
                         {"--frames", "100000", kSmall, "--trace", "{dir}/new.trace", kPlugin},
                         "cannot write trace file '{dir}/new.trace' at frame "};
    tooLarge.fileSizeLimit = 256;
    cases.push_back(tooLarge);
    for (const char* entry :
         {"getExportModelName", "patchControl", "assignID", "init", "redraw_driver"}) {
        cases.push_back({entry,
                         {fixtureModule(std::string("without_") + entry)},
                         std::string("has no entry point '") + entry + "'"});
    }
    // A run stopped part-way, with its temporaries on disk, over the
    // user's earlier frames and trace.
    const std::vector<std::string> longRun = {
        "--frames", "100000", "--png-frames", kSmall, "--trace", "{dir}/keep.trace", kPlugin};
    cases.push_back({"Interrupted", longRun, "stopped by SIGINT", SIGINT});
    cases.push_back({"Terminated", longRun, "stopped by SIGTERM", SIGTERM});
    cases.push_back({"HungUp", longRun, "stopped by SIGHUP", SIGHUP});
    // Under nohup a hang-up does not stop the run; the kill after it does.
    cases.push_back({"HungUpUnderNohup", longRun, "stopped by SIGTERM", SIGTERM, SIGHUP});
    return cases;
}

std::string withDir(std::string text, const std::string& dir) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
        text.replace(at, 5, dir);
    }
    return text;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every entry of a folder and what it holds, byte for byte.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        entries[name] = entry.is_symlink()     ? "link to " + fs::read_symlink(entry).string()
                        : entry.is_directory() ? "folder"
                                               : readFile(entry.path().string());
    }
    return entries;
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
        fs::create_directory(dir_ / "sub");
        // The plug-in cut short where a copy in progress may stop, and damaged.
        const std::string plugin = readFile(kPlugin);
        writeText(dir_ / "cut.so", plugin.substr(0, 100000));
        writeText(dir_ / "end.so", plugin.substr(0, plugin.size() - 100));
        writeText(dir_ / "header.so", plugin.substr(0, 64));
        std::string moved = plugin;
        moved.replace(32, 8, std::string("\xff\xff\xff\xff\0\0\0\0", 8));  // e_phoff
        writeText(dir_ / "moved.so", moved);
        std::string noClass = plugin;
        noClass[4] = 9;  // EI_CLASS
        writeText(dir_ / "class.so", noClass);
    }

    HostRun run(const HostileCase& test) {
        std::vector<std::string> arguments;
        bool ownOutput = false;
        for (const std::string& argument : test.arguments) {
            arguments.push_back(withDir(argument, dir_.path()));
            ownOutput = ownOutput || argument == "--out";
        }
        if (!ownOutput) {
            arguments.insert(arguments.begin(), {"--out", dir_.path()});
        }
        if (test.fileSizeLimit > 0) {
            // Writes past the limit fail with EFBIG instead of the signal ending the run.
            arguments.insert(arguments.begin(),
                             {"-c",
                              "trap '' XFSZ; ulimit -f " + std::to_string(test.fileSizeLimit) +
                                  " && exec \"$0\" \"$@\"",
                              PLUGIN_HOST_PATH});
            return runProgram("sh", arguments);
        }
        return test.signal == 0
                   ? runHost(arguments)
                   : runAndSignal(arguments, test.signal, test.ignoredAtStart, test.awaited);
    }

    // Sends the signal once a temporary file of the run is in the folder,
    // and awaited on its stdout.
    HostRun runAndSignal(const std::vector<std::string>& arguments, int signal, int ignored,
                         const std::string& awaited) {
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
            if (readFile(capture / "out").find(awaited) == std::string::npos) {
                return false;
            }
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
    TempDir dir_;
};

TempDir* HostileInputTest::recorded_ = nullptr;

TEST_P(HostileInputTest, SaysWhatIsWrongInOneLineAndLeavesTheFolderAsItWas) {
    const HostileCase& test = GetParam();
    const std::map<std::string, std::string> before = snapshot(dir_.path());

    const HostRun result = run(test);

    EXPECT_EQ(result.exitCode, test.signal == 0 ? 1 : 128 + test.signal);
    // Before its last line a run may have said that it started rendering and
    // warned; an error before the first frame is all it says.
    const std::string::size_type lastLine = result.err.rfind('\n', result.err.size() - 2);
    const std::string said =
        lastLine == std::string::npos ? result.err : result.err.substr(lastLine + 1);
    std::istringstream earlier(result.err.substr(0, result.err.size() - said.size()));
    for (std::string line; std::getline(earlier, line);) {
        EXPECT_TRUE(line.starts_with("plugin-host: rendering ") ||
                    line.starts_with("plugin-host: warning: "))
            << result.err;
    }
    EXPECT_EQ(said.rfind(test.signal == 0 ? "plugin-host: error: " : "plugin-host: ", 0), 0u)
        << result.err;
    EXPECT_NE(said.find(withDir(test.message, dir_.path())), std::string::npos) << result.err;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << result.err;
    EXPECT_EQ(result.out.find("plugin-host"), std::string::npos) << result.out;  // no report
    EXPECT_EQ(snapshot(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Host, HostileInputTest, testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
