// The divergence watch on the real plug-in: played on past its story, the
// default ball's explicit Euler blows up, and plugin-host and plugin-viewer
// say so once for the first far vertex and once for the first non-finite
// one, at the frame and time where each first shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

struct Divergence {
    const char* name;
    std::string tool;  // "plugin-host" or "plugin-viewer"
    std::string step, frames;
    std::string far, nonFinite;  // the start of each warning, "" for none
};

void PrintTo(const Divergence& divergence, std::ostream* os) {
    *os << divergence.name;
}

const std::string kFar1037 = "frame 1037 (t = 32.40625): a drawn vertex lies";
const std::string kNonFinite1049 =
    "frame 1049 (t = 32.78125): the plug-in drew a vertex that is not a finite number";

const Divergence kDivergences[] = {
    {"TheStory", "plugin-host", "0.03125", "130", "", ""},
    {"DefaultStep", "plugin-host", "0.03125", "1100", kFar1037, kNonFinite1049},
    {"TenthStep", "plugin-host", "0.1", "300", "frame 213 (t = 21.3): a drawn vertex lies",
     "frame 224 (t = 22.4): the plug-in drew a vertex that is not a finite number"},
    {"ViewerDefaultStep", "plugin-viewer", "0.03125", "1100", kFar1037, kNonFinite1049},
};

// The viewer plays the frames from a script, in an X server of its own.
HostRun play(const Divergence& divergence, const TempDir& dir) {
    if (divergence.tool == "plugin-host") {
        return runHost({ZORBEL_MODULE_PATH, "--size=16x16", "--out", dir.path(), "--step",
                        divergence.step, "--frames", divergence.frames});
    }
    std::ofstream(dir / "play.script") << "step " << divergence.frames << "\nquit\n";
    std::vector<std::string> command;
#ifdef VIEWER_PRELOAD
    // As viewer_test runs it under the sanitizers: Mesa's driver preloaded.
    const char* asan = std::getenv("ASAN_OPTIONS");
    command = {"env", std::string("LD_PRELOAD=") + VIEWER_PRELOAD,
               std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
#endif
    command.insert(command.end(),
                   {PLUGIN_VIEWER_PATH, "--view-size=64x48", "--step", divergence.step, "--script",
                    dir / "play.script", ZORBEL_MODULE_PATH});
    return runProgram(WITH_XVFB_PATH, command);
}

int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

class DivergenceTest : public testing::TestWithParam<Divergence> {};

TEST_P(DivergenceTest, IsToldOnceAtTheFirstFrameThatShowsIt) {
    const Divergence& divergence = GetParam();
    TempDir dir;
    const HostRun run = play(divergence, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string warning = divergence.tool + ": warning: ";
    EXPECT_EQ(count(run.err, warning),
              (divergence.far.empty() ? 0 : 1) + (divergence.nonFinite.empty() ? 0 : 1))
        << run.err;
    for (const std::string& told : {divergence.far, divergence.nonFinite}) {
        if (!told.empty()) {
            EXPECT_EQ(count(run.err, warning + told), 1) << run.err;
        }
    }
    if (!divergence.far.empty()) {
        EXPECT_NE(run.err.find("the model's explicit Euler step has diverged; a smaller --step or "
                               "a shorter shot avoids it"),
                  std::string::npos)
            << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Host, DivergenceTest, testing::ValuesIn(kDivergences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
