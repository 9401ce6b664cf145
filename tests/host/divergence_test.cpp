// The divergence watch on the real plug-in: played on past its story, the
// default ball's explicit Euler blows up, and plugin-host says so once for
// the first far vertex and once for the first non-finite one, at the frame
// and time where each first shows.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host_run.h"

namespace {

struct Divergence {
    const char* name;
    std::string step, frames;
    std::string far, nonFinite;  // the start of each warning, "" for none
};

void PrintTo(const Divergence& divergence, std::ostream* os) {
    *os << divergence.name;
}

const Divergence kDivergences[] = {
    {"TheStory", "0.03125", "130", "", ""},
    {"DefaultStep", "0.03125", "1100", "frame 1037 (t = 32.40625): a drawn vertex lies",
     "frame 1049 (t = 32.78125): the plug-in drew a vertex that is not a finite number"},
    {"TenthStep", "0.1", "300", "frame 213 (t = 21.3): a drawn vertex lies",
     "frame 224 (t = 22.4): the plug-in drew a vertex that is not a finite number"},
};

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
    const HostRun run = runHost({ZORBEL_MODULE_PATH, "--size=16x16", "--out", dir.path(), "--step",
                                 divergence.step, "--frames", divergence.frames});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(count(run.err, "plugin-host: warning: "),
              (divergence.far.empty() ? 0 : 1) + (divergence.nonFinite.empty() ? 0 : 1))
        << run.err;
    for (const std::string& warning : {divergence.far, divergence.nonFinite}) {
        if (!warning.empty()) {
            EXPECT_EQ(count(run.err, "plugin-host: warning: " + warning), 1) << run.err;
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
