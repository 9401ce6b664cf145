// plugin-host: plays a model plug-in headless and renders its animation.

#if defined(_WIN32)
#include <float.h>
#endif

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command_line/help_text.h"
#include "command_line/options.h"
#include "command_line/standard_output.h"
#include "plugin_host/host_run.h"
#include "session/stop_signals.h"

namespace {

int playAsAsked(int argc, char** argv) {
#if defined(_WIN32) && defined(__i386__)
    // A Windows process starts with x87 arithmetic rounded to 53 bits;
    // MinGW's start-up code sets 64. A plug-in's host runs with the former,
    // and x87 code in the C runtime (Wine's acos) gives other results with it.
    _control87(_PC_53, _MCW_PC);
#endif
    catchStopSignals();
    takeBrokenPipesAsWriteErrors();
    try {
        const Options options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        if (options.version) {
            std::fputs(versionText("plugin-host").c_str(), stdout);
            return 0;
        }
        return run(options);
    } catch (const StopRequested& stop) {
        std::fprintf(stderr, "plugin-host: %s; no file written or changed\n", stop.what());
        return stop.exitCode();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plugin-host: error: %s\n", error.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    return closeStandardOutput("plugin-host", playAsAsked(argc, argv));
}
