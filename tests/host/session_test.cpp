// The host's side of the plug-in interface, seen from a plug-in: the calling
// order, the clock, the control values and the OpenGL context.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

// The lines the fixture plug-in printed, without their "fixture: " prefix.
std::vector<std::string> fixtureCalls(const std::string& out) {
    // Calls stay in the order they were printed, which is what lets the tests check the calling
    // order; lines without the prefix are dropped.
    std::vector<std::string> calls;
    std::istringstream lines(out);
    const std::string prefix = "fixture: ";
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 can match only at the start of the line, so the same text further
        // inside a line does not count.
        if (line.rfind(prefix, 0) == 0) {
            calls.push_back(line.substr(prefix.size()));
        }
    }
    return calls;
}

TEST(HostSession, CallsTheEntryPointsInOrderAndOwnsTheClock) {
    TempDir dir;
    const HostRun run =
        runHost({"--frames", "3", "--start", "1", "--step=0.5", "--set", "two words=-0.75", "--out",
                 dir / "out", fixtureModule("recording")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Frame n is drawn at 1 + n * 0.5, hence t = 1, 1.5 and 2. The speed was not set and keeps its
    // 2. Comparing the whole list makes an extra, missing or swapped call fail.
    const std::vector<std::string> expected = {
        "getExportModelName",
        "patchControl",
        "assignID 1",
        "init gl",
        "redraw_driver id=1 t=1 speed=2 two words=-0.75 gl",
        "redraw_driver id=1 t=1.5 speed=2 two words=-0.75 gl",
        "redraw_driver id=1 t=2 speed=2 two words=-0.75 gl",
    };
    EXPECT_EQ(fixtureCalls(run.out), expected);
    EXPECT_NE(run.out.find("'recorder'"), std::string::npos) << run.out;
}

TEST(HostSession, DefaultClockStartsAtZeroInStepsOfOneThirtySecond) {
    TempDir dir;
    const HostRun run =
        runHost({"--frames", "3", "--out", dir / "out", fixtureModule("recording")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> calls = fixtureCalls(run.out);
    // Four calls come before the first frame and each frame adds one: 4 + 3 = 7. This must be an
    // ASSERT, since elements 4 to 6 are read next.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[4], "redraw_driver id=1 t=0 speed=2 two words=0.25 gl");
    EXPECT_EQ(calls[5], "redraw_driver id=1 t=0.03125 speed=2 two words=0.25 gl");
    EXPECT_EQ(calls[6], "redraw_driver id=1 t=0.0625 speed=2 two words=0.25 gl");
}

TEST(HostSession, ValueOutsideTheRangeIsPassedOnWithAWarning) {
    TempDir dir;
    const HostRun run = runHost(
        {"--frames", "1", "--set", "speed=11", "--out", dir / "out", fixtureModule("recording")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The value is neither clamped to 10 nor refused: the run still exits with 0, and the draw
    // call below receives 11.
    EXPECT_NE(run.err.find("plugin-host: warning: control 'speed' set to 11, outside its range "
                           "0 to 10; passing it on\n"),
              std::string::npos)
        << run.err;
    const std::vector<std::string> calls = fixtureCalls(run.out);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[4], "redraw_driver id=1 t=0 speed=11 two words=0.25 gl");
}

TEST(HostSession, ListControlsPrintsTheRegisteredControlsAndDrawsNothing) {
    TempDir dir;
    const HostRun run = runHost({"--list-controls", "--out", dir / "out", ZORBEL_MODULE_PATH});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One line per control, its columns apart by two spaces or more: id,
    // label, minimum, maximum, step, default.
    std::vector<std::string> rows;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::string row;
        int columns = 0;
        // Here at is the start of a column and the next double space ends it, so the single space
        // in "start x" stays within its label.
        for (std::size_t at = line.find_first_not_of(' '); at != std::string::npos;) {
            // For the last column end is npos; the count is then larger than what is left, and
            // substr stops at the end of the line.
            const std::size_t end = line.find("  ", at);
            row += columns++ > 0 ? "|" : "";
            row += line.substr(at, end - at);
            at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
        }
        // Only six-column lines other than the heading count as controls; the summary line checked
        // below is searched for in the raw output instead.
        if (columns == 6 && row.rfind("id|", 0) != 0) {
            rows.push_back(row);
        }
    }
    ASSERT_EQ(rows.size(), 19u) << run.out;
    // Ids start at 1, so the row at index i holds control i + 1.
    EXPECT_EQ(rows[0], "1|start x|-5|5|0.01|2");
    EXPECT_EQ(rows[14], "15|zorbel|0|1|1|0");
    EXPECT_EQ(rows[17], "18|back interval|1|10|1|0.5");
    EXPECT_NE(run.out.find("model 'ploven', 19 controls"), std::string::npos) << run.out;
    // Even the directory named by --out must not have been created.
    EXPECT_TRUE(listDirectory(dir.path()).empty());
}

}  // namespace
