// plugin-viewer: plays a model plug-in live in a window, with its sliders.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command_line/control_settings.h"
#include "command_line/help_text.h"
#include "command_line/standard_output.h"
#include "render/offscreen_context.h"
#include "session/stop_signals.h"
#include "staging/staging_names.h"
#include "viewer/live_plugin.h"
#include "viewer/viewer.h"
#include "viewer/viewer_options.h"

namespace {

// The controls need no window: the plug-in starts in the host's headless
// context, as under plugin-host, so no display is needed.
int listControls(const ViewerOptions& options) {
    // Built before the context but started after it, so the plug-in's start finds a context in
    // place. On return the context is destroyed first, then the plug-in.
    LivePlugin plugin(options.pluginPath, options.step);
    OffscreenContext context(1, 1);
    plugin.start();
    // The settings go in before the printout, so the controls are read from a session that has
    // already been given them.
    applySettings(plugin.session(), options.settings, Viewer::kProgram);
    printControls(plugin.session().modelName(), plugin.session().controls());
    return 0;
}

// Gives the exit code. Parsing sits inside the try, so an option error thrown there ends as one
// line on stderr and a 1, like a failure while playing.
int playAsAsked(int argc, char** argv) {
    try {
        const ViewerOptions options =
            parseViewerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(viewerUsage().c_str(), stdout);
            return 0;
        }
        if (options.version) {
            std::fputs(versionText("plugin-viewer").c_str(), stdout);
            return 0;
        }
        if (options.listControls) {
            return listControls(options);
        }
        // The requests answered above return before this, with the signals' handling unchanged.
        catchStopSignals();
        Viewer viewer(options);
        return viewer.run();
    } catch (const StopRequested& stop) {
        // Unwinding has destroyed the Viewer by the time this prints.
        std::fprintf(stderr, "plugin-viewer: %s; unfinished files removed\n", stop.what());
        return stop.exitCode();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plugin-viewer: error: %s\n", error.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    nameStagingFilesFor(Viewer::kProgram);
    takeBrokenPipesAsWriteErrors();
    // The run is an argument of this call, so it has ended before standard output is closed.
    return closeStandardOutput(Viewer::kProgram, playAsAsked(argc, argv));
}
