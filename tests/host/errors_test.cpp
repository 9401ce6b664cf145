// Every kind of bad input: one line naming the problem, a non-zero exit and
// no files left behind.

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

struct BadInput {
    const char* name;
    std::vector<std::string> arguments;  // "{dir}" stands for a scratch directory
    std::string message;                 // a part of the one-line error
};

void PrintTo(const BadInput& input, std::ostream* os) {
    *os << input.name;
}

const std::string kPlugin = ZORBEL_MODULE_PATH;

std::vector<BadInput> badInputs() {
    std::vector<BadInput> cases = {
        {"MissingPluginFile", {"{dir}/absent.so"}, "plug-in file '{dir}/absent.so' does not exist"},
        {"NotAPlugin", {"{dir}/text.so"}, "cannot load plug-in '{dir}/text.so'"},
        {"InitFails", {fixtureModule("init_fails")}, "init returned false"},
        {"UnknownLabel", {"--set", "start w=1", kPlugin}, "unknown control label 'start w'"},
        {"SettingWithoutValue", {"--set", "zorbel", kPlugin}, "'zorbel' is not LABEL=VALUE"},
        {"MalformedValue", {"--set", "zorbel=1.0.0", kPlugin}, "'1.0.0' is not a number"},
        {"EmptyValue", {"--set", "bounce=", kPlugin}, "--set bounce: '' is not a number"},
        {"InfiniteValue", {"--set", "bounce=inf", kPlugin}, "'inf' is not a finite number"},
        {"NanValue", {"--set", "bounce=nan", kPlugin}, "'nan' is not a finite number"},
        {"OverflowingValue", {"--set", "bounce=1e999", kPlugin}, "'1e999' is not a finite number"},
        {"NoFrames", {"--frames", "0", kPlugin}, "--frames: '0' is not a whole number"},
        {"FractionalFrames", {"--frames", "2.5", kPlugin}, "--frames: '2.5' is not a whole number"},
        {"NanStep", {"--step", "nan", kPlugin}, "--step: 'nan' is not a finite number"},
        {"MalformedStart", {"--start", "1x", kPlugin}, "--start: '1x' is not a number"},
        {"MalformedSize", {"--size", "640", kPlugin}, "--size: '640' is not WIDTHxHEIGHT"},
        {"TooSmallSize", {"--size", "8x8", kPlugin}, "--size: '8x8' is not WIDTHxHEIGHT"},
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
    for (const char* entry :
         {"getExportModelName", "patchControl", "assignID", "init", "redraw_driver"}) {
        cases.push_back({entry,
                         {fixtureModule(std::string("without_") + entry)},
                         std::string("has no entry point '") + entry + "'"});
    }
    return cases;
}

std::string withDir(std::string text, const std::string& dir) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
        text.replace(at, 5, dir);
    }
    return text;
}

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, FailsWithOneLineAndLeavesNoFiles) {
    TempDir dir;
    std::ofstream(dir / "text.so") << "not a shared object\n";
    const std::vector<std::string> before = listDirectory(dir.path());

    // Unless the case names its own, the output goes to a directory that
    // does not exist yet and must still not exist afterwards.
    std::vector<std::string> arguments;
    bool ownOutput = false;
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(withDir(argument, dir.path()));
        ownOutput = ownOutput || argument == "--out";
    }
    if (!ownOutput) {
        arguments.insert(arguments.begin(), {"--out", dir / "out"});
    }
    const HostRun run = runHost(arguments);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("plugin-host: error: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(withDir(GetParam().message, dir.path())), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.out.find("plugin-host"), std::string::npos) << run.out;  // no report of files
    EXPECT_EQ(listDirectory(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Host, BadInputTest, testing::ValuesIn(badInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
