// plugin-viewer end to end: scripts played in a real X server, their
// pictures compared with plugin-host's frame for frame.

#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "glb_file.h"
#include "host_run.h"
#include "images/image.h"

namespace {

const std::string kPlugin = ZORBEL_MODULE_PATH;

// The window: the panel's width beside the view, at least this high.
constexpr int kPanelWidth = 440, kMinWindowHeight = 600;

// The command that runs plugin-viewer with the arguments.
std::vector<std::string> viewerCommand(const std::vector<std::string>& arguments) {
    std::vector<std::string> command;
#ifdef VIEWER_PRELOAD
    // The sanitizer runtime must come first unless told that it need not.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    command = {"env", std::string("LD_PRELOAD=") + VIEWER_PRELOAD,
               std::string("ASAN_OPTIONS=") + (asanOptions ? asanOptions : "") +
                   ":verify_asan_link_order=0"};
#endif
    command.push_back(PLUGIN_VIEWER_PATH);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// Runs plugin-viewer under an X server of its own.
HostRun runViewer(const std::vector<std::string>& arguments) {
    return runProgram(WITH_XVFB_PATH, viewerCommand(arguments));
}

// Runs plugin-viewer with the arguments in dir, in the background, while the
// shell command person runs there: $VIEWER is the viewer's process id and
// "$KEYS" is send-keys. The run's exit code is the viewer's. A shell starts
// a job in the background with SIGINT ignored; the viewer gets it as usual,
// as from a terminal.
HostRun runViewerBeside(const TempDir& dir, const std::string& person,
                        const std::vector<std::string>& arguments = {kPlugin}) {
    std::vector<std::string> command = {"sh", "-c",
                                        "cd \"$0\" && KEYS='" + std::string(SEND_KEYS_PATH) +
                                            "' && { env --default-signal=INT \"$@\" & VIEWER=$!; " +
                                            person + "; wait $VIEWER; }",
                                        dir.path()};
    const std::vector<std::string> viewer = viewerCommand(arguments);
    command.insert(command.end(), viewer.begin(), viewer.end());
    return runProgram(WITH_XVFB_PATH, command);
}

// Runs plugin-viewer on the plug-in in dir, left open for send-keys to play
// the actions on it.
HostRun runViewerWithKeys(const TempDir& dir, const std::vector<std::string>& actions) {
    std::string keys = "\"$KEYS\"";
    for (const std::string& action : actions) {
        keys += " " + action;
    }
    return runViewerBeside(dir, keys);
}

// Writes the script into dir and plays it on the plug-in; the run must succeed.
HostRun playScript(const TempDir& dir, const std::string& script,
                   std::vector<std::string> arguments = {}) {
    const std::string path = dir / "script.txt";
    std::ofstream(path) << script;
    arguments.insert(arguments.end(), {"--script", path, kPlugin});
    HostRun run = runViewer(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

// How many pixels differ; -1 when the sizes do.
long differentPixels(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) {
        return -1;
    }
    long count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        count += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
                 a.rgba[i + 2] != b.rgba[i + 2];
    }
    return count;
}

Image cut(const Image& source, int x, int y, int width, int height) {
    Image part(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::uint8_t* from = source.pixel(x + column, y + row);
            std::copy(from, from + 4, part.pixel(column, row));
        }
    }
    return part;
}

// The text with every from replaced by to.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The text with every "{dir}" replaced by dir.
std::string expanded(const std::string& text, const std::string& dir) {
    return replacedAll(text, "{dir}", dir);
}

std::string frameName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return name;
}

// plugin-host's frames of the default and the stylised story, rendered once
// for the build and shared by every case that compares with them.
class ViewerTest : public testing::Test {
  protected:
    static constexpr int kFrames = 111;  // through the anticipation move

    static void SetUpTestSuite() {
        for (const char* story : {"default", "stylised"}) {
            std::vector<std::string> arguments = {"--frames", std::to_string(kFrames),
                                                  "--png-frames"};
            if (std::string(story) == "stylised") {
                arguments.insert(arguments.end(), {"--set", "zorbel=1"});
            }
            arguments.push_back(kPlugin);
            const SharedHostRun shared = sharedHostRun(std::string("viewer-") + story, arguments);
            ASSERT_EQ(shared.run.exitCode, 0) << shared.run.err;
            stories_[story] = shared.folder;
        }
    }

    static Image hostFrame(const std::string& story, int frame) {
        return readPng(stories_.at(story) + "/" + frameName(frame));
    }

    TempDir dir_;

  private:
    static std::map<std::string, std::string> stories_;
};

std::map<std::string, std::string> ViewerTest::stories_;

TEST_F(ViewerTest, ViewShotsEqualPluginHostFramesPixelForPixel) {
    for (const char* story : {"default", "stylised"}) {
        SCOPED_TRACE(story);
        const std::string setting =
            std::string(story) == "stylised" ? "set zorbel 1\n" : std::string();
        playScript(dir_,
                   setting + "shot " + dir_ / "0.png\n" + "step 5\nshot " + dir_ / "5.png\n" +
                       "step 35\nshot " + dir_ / "40.png\n" + "step 70\nshot " +
                       dir_ / "110.png\nquit\n",
                   {"--view-size", "640x480"});
        for (int frame : {0, 5, 40, 110}) {
            EXPECT_EQ(differentPixels(readPng(dir_ / std::to_string(frame) + ".png"),
                                      hostFrame(story, frame)),
                      0)
                << "frame " << frame;
        }
    }
}

// The set comes after frame 10 is drawn: frame 10 is as without it, frame 11
// shows the ball moved toward the new start x.
TEST_F(ViewerTest, SetChangesTheBallFromTheNextFrameOn) {
    const auto shots = [](const TempDir& dir) {
        return "shot " + dir / "10.png\nstep 1\nshot " + dir / "11.png\nquit\n";
    };
    TempDir without;
    playScript(without, "step 10\n" + shots(without));
    playScript(dir_, "step 10\nset start x 1\n" + shots(dir_));

    EXPECT_EQ(differentPixels(readPng(dir_ / "10.png"), readPng(without / "10.png")), 0);
    EXPECT_EQ(differentPixels(readPng(without / "11.png"), hostFrame("default", 11)), 0);
    EXPECT_GT(differentPixels(readPng(dir_ / "11.png"), readPng(without / "11.png")), 100);
}

// A change of view draws the frame again without the plug-in: at the host's
// view the picture is the frame's as the plug-in drew it, whatever views came
// before and whichever view the frame was drawn in, and the story goes on
// unmoved.
TEST_F(ViewerTest, AtTheHostsViewTheShotIsTheFrameWhateverViewsCameBefore) {
    struct Shot {
        const char* name;
        const char* commands;  // before the shot, which then goes to NAME.png
        int frame;             // plugin-host's frame it must equal; -1: the frame must not
    };
    const Shot shots[] = {
        {"host-view-after-steps", "step 6\nview 0 20 1", 6},
        {"turned", "view 30 10 2", -1},
        {"turned-back", "view -45 60 0.5\nview 0 20 1", 6},
        {"stepped-while-turned", "view 30 10 2\nstep 1\nview 0 20 1", 7},
        {"next-step", "step 4", 11},
    };
    std::string script;
    for (const Shot& shot : shots) {
        script += std::string(shot.commands) + "\nshot " + dir_ / shot.name + ".png\n";
    }
    playScript(dir_, script + "quit\n");
    for (const Shot& shot : shots) {
        const Image picture = readPng(dir_ / shot.name + ".png");
        if (shot.frame < 0) {
            EXPECT_GT(differentPixels(picture, hostFrame("default", 6)), 1000) << shot.name;
        } else {
            EXPECT_EQ(differentPixels(picture, hostFrame("default", shot.frame)), 0) << shot.name;
        }
    }
}

TEST_F(ViewerTest, RestartReplaysTheStoryFromAFreshCopyOfThePlugin) {
    playScript(dir_, "shot " + dir_ / "a0.png\nstep 40\nshot " + dir_ / "a40.png\nrestart\n" +
                         "shot " + dir_ / "b0.png\nstep 40\nshot " + dir_ / "b40.png\nquit\n");
    for (int frame : {0, 40}) {
        const std::string n = std::to_string(frame);
        EXPECT_EQ(differentPixels(readPng(dir_ / "b" + n + ".png"), hostFrame("default", frame)), 0)
            << "frame " << frame << " after the restart";
        EXPECT_EQ(differentPixels(readPng(dir_ / "a" + n + ".png"), hostFrame("default", frame)), 0)
            << "frame " << frame << " before the restart";
    }
}

// An export holds the frames played since the start or the last restart,
// byte for byte the file plugin-host bakes of the same frames, and the
// validator passes it; so does an export of the page.
TEST_F(ViewerTest, ExportIsPluginHostsBakeOfTheFramesPlayed) {
    const HostRun run =
        playScript(dir_, "step 5\nexport " + dir_ / "six.glb" + "\nexport " + dir_ / "six.html" +
                             "\nrestart\nstep 2\n" + "export " + dir_ / "three.glb" + "\nexport " +
                             dir_ / "three.html" + "\nquit\n");
    for (const char* name : {"six", "three"}) {
        SCOPED_TRACE(name);
        const std::string viewer = dir_ / (std::string(name) + ".glb");
        const std::string host = dir_ / (std::string(name) + "-host.glb");
        const std::string viewerPage = dir_ / (std::string(name) + ".html");
        const std::string hostPage = dir_ / (std::string(name) + "-host.html");
        const HostRun baked = runHost({"--frames", name == std::string("six") ? "6" : "3", "--out",
                                       dir_ / "out", "--gltf", host, "--html", hostPage, kPlugin});
        ASSERT_EQ(baked.exitCode, 0) << baked.err;
        EXPECT_NE(run.out.find("wrote " + viewer), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("wrote " + viewerPage), std::string::npos) << run.out;
        EXPECT_GT(readFile(viewer).size(), 1000u);
        EXPECT_EQ(readFile(viewer), readFile(host));
        EXPECT_GT(readFile(viewerPage).size(), readFile(viewer).size());
        EXPECT_EQ(readFile(viewerPage), readFile(hostPage));
        const Validation validation = validateGlb(viewer);
        EXPECT_EQ(validation.exitCode, 0) << validation.report;
    }
}

TEST_F(ViewerTest, RestartKeepsTheControlValues) {
    playScript(dir_, "step 3\nset zorbel 1\nrestart\nshot " + dir_ / "0.png\nstep 40\nshot " +
                         dir_ / "40.png\nquit\n");
    EXPECT_EQ(differentPixels(readPng(dir_ / "0.png"), hostFrame("stylised", 0)), 0);
    EXPECT_EQ(differentPixels(readPng(dir_ / "40.png"), hostFrame("stylised", 40)), 0);
}

// A restart that cannot load the plug-in file names the user's file, never
// the fresh copy that the viewer loads, and the running copy plays on: also
// when the new file is cut short, as a copy still in progress is.
TEST(ViewerRestartTest, FailedRestartNamesTheUsersPlugin) {
    struct Case {
        const char* name;
        std::string replacement;  // the new plug-in file's bytes
        std::string message;      // in the error, {dir} for the directory
    };
    const Case cases[] = {
        {"NotALibrary", "this text is not a shared library, whatever its name says\n",
         "plugin-viewer: error: cannot load plug-in '{dir}/p.so': {dir}/p.so: "},
        {"WithoutInit", readFile(fixtureModule("without_init")),
         "plugin-viewer: error: plug-in '{dir}/p.so' has no entry point 'init'\n"},
        {"CutShort", readFile(kPlugin).substr(0, 100000),
         "plugin-viewer: error: plug-in file '{dir}/p.so' is cut short or damaged: the end of "
         "its segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::filesystem::path built(kPlugin);
        std::filesystem::copy_file(built, dir / "p.so");
        std::filesystem::copy_file(built.parent_path() / "tarvik.so", dir / "tarvik.so");
        std::ofstream(dir / "bad.so", std::ios::binary) << c.replacement;
        // Renamed over it: the running copy's file stays as it was.
        const HostRun run = runViewerBeside(
            dir, "\"$KEYS\" Right && mv bad.so p.so && \"$KEYS\" r Right Escape", {dir / "p.so"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(expanded(c.message, dir.path())), std::string::npos) << run.err;
        // No other plug-in file, such as the copy loaded, is named.
        const std::string others = replacedAll(run.err, dir / "p.so", "");
        EXPECT_EQ(others.find(".so"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("stopped at frame 2"), std::string::npos) << run.out;
    }
}

// A script as an editor on Windows saves it, with a byte-order mark and
// Windows line ends, runs as it reads.
TEST_F(ViewerTest, ScriptsReadAsEditorsSaveThem) {
    playScript(dir_, "\xef\xbb\xbfstep 5\r\nshot " + dir_ / "5.png\r\nquit\r\n");
    EXPECT_EQ(differentPixels(readPng(dir_ / "5.png"), hostFrame("default", 5)), 0);
}

// A device and a FIFO are written through in place, never replaced: a shot
// into the null device, a recording into a FIFO that a process reads.
TEST(ViewerSpecialFilesTest, AreWrittenThroughInPlace) {
    TempDir dir;
    namespace fs = std::filesystem;
    const bool device = mknod((dir / "null.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(mkfifo((dir / "fifo.gif").c_str(), 0644), 0);
    const int fifo = open((dir / "fifo.gif").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    fcntl(fifo, F_SETFL, fcntl(fifo, F_GETFL) & ~O_NONBLOCK);
    std::future<std::string> received = std::async(std::launch::async, [fifo] {
        std::string text;
        char block[4096];
        // Ended only once the viewer has written and closed it.
        for (int tries = 0; tries < 3000; ++tries) {
            const ssize_t count = read(fifo, block, sizeof block);
            if (count > 0) {
                text.append(block, static_cast<std::size_t>(count));
            } else if (!text.empty()) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        close(fifo);
        return text;
    });
    const std::string shot = device ? "shot " + dir / "null.png\n" : "";
    playScript(dir, shot + "record " + dir / "fifo.gif\nstep 2\nstop\nquit\n",
               {"--view-size", "64x48"});
    const std::string gif = received.get();
    EXPECT_EQ(gif.rfind("GIF89a", 0), 0u) << gif.substr(0, 16);
    EXPECT_EQ(fs::symlink_status(dir / "fifo.gif").type(), fs::file_type::fifo);
    if (device) {
        EXPECT_EQ(fs::symlink_status(dir / "null.png").type(), fs::file_type::character);
    }
    std::vector<std::string> expected = {"fifo.gif", "script.txt"};
    if (device) {
        expected.insert(expected.begin(), "null.png");
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(listDirectory(dir.path()), expected);
}

// The panel in the shot holds what the plug-in registered, as plugin-host
// lists it, and the window shows the view's picture as it is.
TEST_F(ViewerTest, WindowShotShowsThePanelOfRegisteredControlsBesideTheView) {
    const HostRun run = playScript(
        dir_, "step 3\nwindow-shot " + dir_ / "window.png\nshot " + dir_ / "view.png\nquit\n");
    const HostRun listed = runHost({"--list-controls", kPlugin});
    ASSERT_EQ(listed.exitCode, 0);
    const std::string reported =
        "plugin-viewer: window shot " + dir_ / "window.png" + " shows the panel of " + listed.out;
    EXPECT_NE(run.out.find(reported), std::string::npos) << run.out;
    EXPECT_NE(listed.out.find("19 controls"), std::string::npos);

    const Image window = readPng(dir_ / "window.png");
    const Image view = readPng(dir_ / "view.png");
    ASSERT_EQ(window.width, kPanelWidth + 640);
    ASSERT_EQ(window.height, kMinWindowHeight);
    // The view's area is the window right of the panel above the timeline;
    // the picture sits in its middle at its own size.
    const int timeline = 88, top = (kMinWindowHeight - timeline - 480) / 2;
    EXPECT_EQ(differentPixels(cut(window, kPanelWidth, top, 640, 480), view), 0);
}

TEST_F(ViewerTest, RecordingHoldsEveryFramePlayedWhileItRan) {
    playScript(dir_, "step 2\nrecord " + dir_ / "clip.gif\nstep 3\nstop\nstep 2\nquit\n",
               {"--view-size", "320x240"});
    int error = 0;
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(
        DGifOpenFileName((dir_ / "clip.gif").c_str(), &error),
        [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 3);
    EXPECT_EQ(gif->SWidth, 320);
    EXPECT_EQ(gif->SHeight, 240);
}

// A long step tells its progress on stderr: away from a terminal a line at
// every tenth, on one (script(1) gives it a terminal) counting in place; a
// short step says nothing.
TEST_F(ViewerTest, LongStepsTellTheirProgress) {
    const HostRun run = playScript(dir_, "step 99\nstep 150\nquit\n");
    std::string lines = "plugin-viewer: script line 2: stepping 150 frames\n";
    for (int frames = 15; frames <= 150; frames += 15) {
        lines +=
            "plugin-viewer: script line 2: stepped " + std::to_string(frames) + " of 150 frames\n";
    }
    EXPECT_EQ(run.err, lines);

    std::ofstream(dir_ / "script.txt") << "step 150\nquit\n";
    std::string command = "'" + std::string(WITH_XVFB_PATH) + "'";
    for (const std::string& word : viewerCommand({"--script", dir_ / "script.txt", kPlugin})) {
        command += " '" + word + "'";
    }
    const HostRun terminal = runProgram("script", {"-qec", command, "/dev/null"});
    EXPECT_EQ(terminal.exitCode, 0) << terminal.out;
    for (int frames : {1, 2, 77, 149}) {
        EXPECT_NE(terminal.out.find("\rplugin-viewer: script line 1: stepped " +
                                    std::to_string(frames) + " of 150 frames\r"),
                  std::string::npos)
            << frames;
    }
    EXPECT_NE(terminal.out.find("stepped 150 of 150 frames\r\n"), std::string::npos);
    EXPECT_EQ(terminal.out.find("stepping"), std::string::npos);

    // What comes while the line is up starts a line of its own, even the
    // line of a plug-in that crashes inside the step (its own prints go
    // elsewhere).
    command = "'" + std::string(WITH_XVFB_PATH) + "'";
    for (const std::string& word :
         viewerCommand({"--script", dir_ / "script.txt", fixtureModule("crashes")})) {
        command += " '" + word + "'";
    }
    const HostRun crashed = runProgram("script", {"-qec", command + " >/dev/null", "/dev/null"});
    EXPECT_NE(crashed.exitCode, 0) << crashed.out;
    EXPECT_NE(crashed.out.find("stepped 1 of 150 frames\r\nplugin-viewer: error: plug-in '" +
                               fixtureModule("crashes") + "' crashed"),
              std::string::npos)
        << crashed.out;
}

struct BadInput {
    const char* name;
    std::vector<std::string> arguments;  // "{dir}" stands for a scratch directory
    std::string script;                  // written to {dir}/script.txt when not empty
    std::string message;                 // a part of the one-line error
    void (*prepare)(const std::string& dir) = nullptr;  // what else is in {dir}
};

void PrintTo(const BadInput& input, std::ostream* os) {
    *os << input.name;
}

std::vector<BadInput> badInputs() {
    const std::string script = "{dir}/script.txt";
    return {
        {"MissingPluginFile",
         {"{dir}/absent.so"},
         "",
         "plug-in file '{dir}/absent.so' does not exist"},
        {"MissingEntryPoint", {fixtureModule("without_init")}, "", "has no entry point 'init'"},
        {"InitFails", {fixtureModule("init_fails")}, "", "init returned false"},
        {"UnknownLabel", {"--set", "start w=1", kPlugin}, "", "unknown control label 'start w'"},
        {"MalformedValue", {"--set", "zorbel=1.0.0", kPlugin}, "", "'1.0.0' is not a number"},
        {"MalformedViewSize",
         {"--view-size", "640", kPlugin},
         "",
         "--view-size: '640' is not WIDTHxHEIGHT"},
        {"NanStep", {"--step", "nan", kPlugin}, "", "--step: 'nan' is not a finite number"},
        {"StepBeyondTheClock",
         {"--step", "1e308", kPlugin},
         "",
         "--step: '1e+308' would give the clock a time that is not finite at frame 2"},
        {"StepThatStopsTheClock", {"--step", "0", kPlugin}, "", "would stop the clock at frame 1"},
        {"UnknownOption", {"--size", "64x64", kPlugin}, "", "unknown option '--size'"},
        {"MissingScript",
         {"--script", "{dir}/absent.txt", kPlugin},
         "",
         "script '{dir}/absent.txt' cannot be read"},
        {"UnknownCommand",
         {"--script", script, kPlugin},
         "step 1\n\njump 3\n",
         "script '{dir}/script.txt' line 3: unknown command 'jump'"},
        {"FractionalStep",
         {"--script", script, kPlugin},
         "step 2.5\n",
         "line 1: step: '2.5' is not a whole number"},
        {"SetWithoutValue",
         {"--script", script, kPlugin},
         "# comment\nset bounce\n",
         "line 2: set: 'bounce' is not LABEL VALUE"},
        {"SetMalformedValue",
         {"--script", script, kPlugin},
         "set bounce 0.5x\n",
         "line 1: set bounce: '0.5x' is not a number"},
        {"SetUnknownLabel",
         {"--script", script, kPlugin},
         "shot {dir}/sub/a.png\nset start w 1\n",
         "line 2: unknown control label 'start w'"},
        {"ShotNotPng",
         {"--script", script, kPlugin},
         "shot {dir}/a.jpg\n",
         "line 1: shot: '{dir}/a.jpg' is not a file name ending in .png"},
        {"StopWithoutRecord",
         {"--script", script, kPlugin},
         "step 1\nstop\n",
         "line 2: stop: no recording is running"},
        {"ViewWithoutZoom",
         {"--script", script, kPlugin},
         "view 10 20\n",
         "line 1: view: '10 20' is not YAW TILT ZOOM"},
        {"ViewZeroZoom",
         {"--script", script, kPlugin},
         "view 10 20 0\n",
         "line 1: view: the zoom '0' is not above 0"},
        {"ExportNotGlb",
         {"--script", script, kPlugin},
         "step 1\nexport {dir}/a.gltf\n",
         "line 2: export: '{dir}/a.gltf' is not a file name ending in .glb or .html"},
        {"QuitWithArgument",
         {"--script", script, kPlugin},
         "quit now\n",
         "line 1: quit takes nothing after it"},
        {"UnwritableShot",
         {"--script", script, kPlugin},
         "step 1\nshot {dir}/script.txt/a.png\n",
         "output directory '{dir}/script.txt' cannot be written"},
        // The files a script writes are checked as plugin-host's are.
        {"ShotOverAReadOnlyFile",
         {"--script", script, kPlugin},
         "step 1\nshot {dir}/kept.png\n",
         "line 2: cannot write PNG file '{dir}/kept.png': it is read-only (mode 0444)",
         [](const std::string& dir) {
             std::ofstream(dir + "/kept.png") << "the user's own picture\n";
             std::filesystem::permissions(dir + "/kept.png",
                                          std::filesystem::perms::owner_read |
                                              std::filesystem::perms::group_read |
                                              std::filesystem::perms::others_read);
         }},
        {"ShotIsADanglingLink",
         {"--script", script, kPlugin},
         "shot {dir}/gone.png\n",
         "line 1: cannot write PNG file '{dir}/gone.png': '{dir}/gone.png' is a link to 'nowhere'",
         [](const std::string& dir) {
             std::filesystem::create_symlink("nowhere", dir + "/gone.png");
         }},
        {"RecordAndExportOneFile",
         {"--script", script, kPlugin},
         "record {dir}/clip.gif\nstep 2\nstop\nexport {dir}/clip.glb\n",
         "line 4: line 1 '{dir}/clip.gif' and line 4 '{dir}/clip.glb' name the same file",
         [](const std::string& dir) {
             std::ofstream(dir + "/clip.gif") << "an earlier clip\n";
             std::filesystem::create_symlink("clip.gif", dir + "/clip.glb");
         }},
        {"ShotOverTheScript",
         {"--script", "{dir}/script.png", kPlugin},
         "shot {dir}/script.png\n",
         "line 1: '{dir}/script.png' is the script '{dir}/script.png' itself",
         [](const std::string& dir) {
             std::filesystem::copy_file(dir + "/script.txt", dir + "/script.png");
         }},
        // Input as an editor or a hostile hand gives it: shown escaped.
        {"ShotNameWithANul",
         {"--script", script, kPlugin},
         std::string("shot {dir}/w/nul\0.png\n", 22),
         "line 1: shot: the file name '{dir}/w/nul\\0.png' holds a NUL byte"},
        {"InvisibleMarkInACommand",
         {"--script", script, kPlugin},
         "step 1\n\xe2\x80\x8bstep 2\n",
         "line 2: unknown command '\\u{200B}step'"},
        {"LongGarbageValue",
         {"--script", script, kPlugin},
         "set bounce 0.5" + std::string(1000, 'x') + "\n",
         "line 1: set bounce: '0.5" + std::string(57, 'x') + "...' (1003 bytes) is not a number"},
        // A plug-in that fails inside its call, with the script's shot staged.
        {"PluginCrashes",
         {"--script", script, fixtureModule("crashes")},
         "shot {dir}/a.png\nstep 3\n",
         "plug-in '" + fixtureModule("crashes") +
             "' crashed (SIGSEGV, a bad memory access) in redraw_driver at frame 2; unfinished "
             "files removed"},
        {"PluginExits",
         {"--script", script, fixtureModule("exits")},
         "shot {dir}/a.png\nstep 3\n",
         "plug-in '" + fixtureModule("exits") +
             "' called exit(0) in redraw_driver at frame 1; unfinished files removed"},
        // A frame the script's export cannot hold stops it there.
        {"ExportOfWhatGltfCannotHold",
         {"--script", script, NAN_FIXTURE_PATH},
         "step 99\nexport {dir}/nan.glb\n",
         "line 1: for the export at line 2: frame 1: a vertex is not a finite float"},
    };
}

class ViewerBadInputTest : public testing::TestWithParam<BadInput> {};

// One line naming the problem, exit code 1, and nothing written; before it
// at most the warnings of the frames drawn.
TEST_P(ViewerBadInputTest, GivesOneLineErrorAndWritesNothing) {
    TempDir dir;
    const BadInput& input = GetParam();
    if (!input.script.empty()) {
        std::ofstream(dir / "script.txt") << expanded(input.script, dir.path());
    }
    if (input.prepare != nullptr) {
        input.prepare(dir.path());
    }
    std::vector<std::string> arguments;
    for (const std::string& argument : input.arguments) {
        arguments.push_back(expanded(argument, dir.path()));
    }
    const std::vector<std::string> before = listDirectory(dir.path());
    const HostRun run = runViewer(arguments);
    EXPECT_EQ(run.exitCode, 1);
    // Only warnings may come before the error's line.
    const std::size_t lastLine = run.err.rfind('\n', run.err.size() - 2) + 1;
    const std::string warning = "plugin-viewer: warning: ";
    for (std::size_t at = 0; at < lastLine; at = run.err.find('\n', at) + 1) {
        EXPECT_EQ(run.err.compare(at, warning.size(), warning), 0) << run.err;
    }
    const std::string said = run.err.substr(lastLine);
    EXPECT_NE(said.find(expanded(input.message, dir.path())), std::string::npos) << run.err;
    EXPECT_EQ(said.rfind("plugin-viewer: error: ", 0), 0u) << run.err;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << run.err;
    EXPECT_LE(said.size(), 300u) << run.err;
    EXPECT_EQ(listDirectory(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerBadInputTest, testing::ValuesIn(badInputs()),
                         [](const testing::TestParamInfo<BadInput>& info) {
                             return std::string(info.param.name);
                         });

// The keys, pressed as a person would (send-keys) on a viewer left open.
struct KeyCase {
    const char* name;
    std::vector<std::string> actions;
    int frame;             // where the timeline stopped
    bool atLeast = false;  // frame is a lower bound (playing runs on the wall clock)
};

void PrintTo(const KeyCase& keys, std::ostream* os) {
    *os << keys.name;
}

// In the window of the default view size: the output directory's field and
// the "save PNG" button on the timeline's second row.
constexpr const char* kDirectoryField = "click:620,575";
constexpr const char* kSaveButton = "click:759,552";
constexpr const char* kRecordButton = "click:836,552";
constexpr const char* kResetViewButton = "click:678,552";
constexpr const char* kWheelOnView = "click:760,256,4";

class ViewerKeysTest : public testing::TestWithParam<KeyCase> {};

TEST_P(ViewerKeysTest, ActAsTheyShould) {
    TempDir dir;
    const HostRun run = runViewerWithKeys(dir, GetParam().actions);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int frame = -1;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "plugin-viewer: stopped at frame %d", &frame), 1)
        << run.out;
    if (GetParam().atLeast) {
        EXPECT_GE(frame, GetParam().frame);
    } else {
        EXPECT_EQ(frame, GetParam().frame);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerKeysTest,
    testing::Values(KeyCase{"RightArrowSteps", {"Right", "Right", "Right", "Escape"}, 3},
                    KeyCase{"RRestarts", {"Right", "Right", "r", "Right", "Escape"}, 1},
                    KeyCase{
                        "SpacePlaysAndPauses", {"space", "sleep:600", "space", "Escape"}, 2, true},
                    KeyCase{"KeysTypedIntoAFieldStayThere",
                            {"Right", kDirectoryField, "r", "space", "Right", "Escape", "Escape"},
                            1}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// What was typed into the field is the field's: the picture is saved there.
TEST(ViewerKeysTextTest, TypedDirectoryIsWhereThePictureGoes) {
    TempDir dir;
    const HostRun run =
        runViewerWithKeys(dir, {"Right", kDirectoryField, "r", "Return", kSaveButton, "Escape"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(listDirectory(dir / "outr"), std::vector<std::string>{"view-frame-0001.png"});
}

// A stop signal sent during a recording, a script's or one started with the
// "record GIF" button: the viewer stops at the next frame boundary (at once
// if the plug-in is inside its frame), exits with 128 + the signal's number,
// and leaves the files as they were, with no temporary behind.
struct StopCase {
    const char* name;
    int signal;
    bool interactive;
};

void PrintTo(const StopCase& stop, std::ostream* os) {
    *os << stop.name;
}

class ViewerStopTest : public testing::TestWithParam<StopCase> {};

TEST_P(ViewerStopTest, StopsCleanlyDuringARecording) {
    const StopCase& stop = GetParam();
    TempDir dir;
    std::filesystem::create_directory(dir / "out");
    const std::string gif = stop.interactive ? "out/recording-0000.gif" : "out/clip.gif";
    std::ofstream(dir / gif) << "an earlier recording\n";
    std::ofstream(dir / "out/shot.png") << "an earlier shot\n";
    std::ofstream(dir / "script.txt") << "shot out/shot.png\nrecord out/clip.gif\nstep 100000\n";
    const std::vector<std::string> before = listDirectory(dir / "out");

    // Signalled once the recording's file is being written; the signal
    // reaches the viewer itself.
    const std::string start = stop.interactive ? "\"$KEYS\" " + std::string(kRecordButton) : ":";
    const HostRun run = runViewerBeside(
        dir,
        start + "; i=0; until ls out/.*.partial >/dev/null 2>&1 || [ $i -ge 600 ]; do " +
            "sleep 0.1; i=$((i + 1)); done; kill -" + std::to_string(stop.signal) + " $VIEWER",
        stop.interactive ? std::vector<std::string>{kPlugin}
                         : std::vector<std::string>{"--script", "script.txt", kPlugin});
    EXPECT_EQ(run.exitCode, 128 + stop.signal);
    // The last line of stderr: a script's step tells its progress before it.
    // A signal that finds the plug-in inside its frame ends the run there
    // and says so.
    const std::string said = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
    const std::string stopped = std::string("plugin-viewer: stopped by ") + stop.name;
    const std::string removed = "; unfinished files removed\n";
    const std::string inside = " while plug-in '" + kPlugin + "' was in redraw_driver at frame ";
    if (said.compare(stopped.size(), inside.size(), inside) == 0) {
        const std::string frame =
            said.substr(stopped.size() + inside.size(),
                        said.size() - stopped.size() - inside.size() - removed.size());
        EXPECT_EQ(said, stopped + inside + frame + removed);
        EXPECT_EQ(frame.find_first_not_of("0123456789"), std::string::npos) << said;
        EXPECT_FALSE(frame.empty()) << said;
    } else {
        EXPECT_EQ(said, stopped + removed);
    }
    EXPECT_EQ(listDirectory(dir / "out"), before);
    EXPECT_EQ(readFile(dir / gif), "an earlier recording\n");
    EXPECT_EQ(readFile(dir / "out/shot.png"), "an earlier shot\n");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ViewerStopTest,
    testing::Values(StopCase{"SIGINT", SIGINT, false}, StopCase{"SIGTERM", SIGTERM, false},
                    StopCase{"SIGHUP", SIGHUP, false}, StopCase{"SIGTERM", SIGTERM, true}),
    [](const testing::TestParamInfo<StopCase>& info) {
        return std::string(info.param.name) + (info.param.interactive ? "Interactive" : "Script");
    });

// A frame drawn while the view was zoomed, then "reset view": the saved
// picture is plugin-host's frame.
TEST_F(ViewerTest, ResetViewGivesTheHostsFrame) {
    const HostRun run = runViewerWithKeys(dir_, {"Right", kWheelOnView, kSaveButton, "Right",
                                                 kResetViewButton, kSaveButton, "Escape"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(differentPixels(readPng(dir_ / "out/view-frame-0001.png"), hostFrame("default", 1)),
              1000);
    EXPECT_EQ(differentPixels(readPng(dir_ / "out/view-frame-0002.png"), hostFrame("default", 2)),
              0);
}

// Standard output that cannot be written: exit code 1 and a line on stderr,
// whatever was to be written there (the last case: what a script wrote).
TEST(ViewerOutputTest, AFailedWriteToStandardOutputIsAnError) {
    TempDir dir;
    std::ofstream(dir / "script.txt") << "shot " << dir / "a.png"
                                      << "\nquit\n";
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--version"},
        {"--list-controls", kPlugin},
        {"--script", dir / "script.txt", kPlugin},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        std::vector<std::string> command = {"sh", "-c", "exec \"$@\" >/dev/full", "sh"};
        const std::vector<std::string> viewer = viewerCommand(arguments);
        command.insert(command.end(), viewer.begin(), viewer.end());
        const HostRun run = runProgram(WITH_XVFB_PATH, command);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.ends_with(
            "plugin-viewer: error: cannot write standard output: No space left on device\n"))
            << run.err;
    }
}

// Only the window needs a display: the help and the controls come without.
TEST(ViewerDisplayTest, WithoutADisplayOnlyTheWindowIsRefused) {
    const HostRun listed = runHost({"--list-controls", kPlugin});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out, err;  // err whole; out whole, or its start when it ends in "..."
    };
    const Case cases[] = {
        {{kPlugin}, 1, "", "plugin-viewer: error: no display: set DISPLAY or run under xvfb-run\n"},
        {{"--help"}, 0, "usage: plugin-viewer [options] PLUGIN.so\n...", ""},
        {{"--list-controls", kPlugin}, 0, listed.out, ""},
        {{"--set", "start w=1", "--list-controls", kPlugin},
         1,
         "",
         "plugin-viewer: error: unknown control label 'start w' (--list-controls shows the "
         "labels)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::vector<std::string> command = {"-u", "DISPLAY"};
        const std::vector<std::string> viewer = viewerCommand(c.arguments);
        command.insert(command.end(), viewer.begin(), viewer.end());
        const HostRun run = runProgram("env", command);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        const std::size_t dots = c.out.rfind("...");
        if (dots != std::string::npos && dots + 3 == c.out.size()) {
            EXPECT_EQ(run.out.rfind(c.out.substr(0, dots), 0), 0u) << run.out;
        } else {
            EXPECT_EQ(run.out, c.out);
        }
    }
}

}  // namespace
