// plugin-viewer: plays a model plug-in live in a window, with its sliders.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "viewer.h"
#include "viewer_options.h"

// Options are parsed first, with help tested before version, and the Viewer is built only when
// neither is asked for. It lives inside the try, so its destructor has run before an exception's
// message reaches stderr and 1 is returned.
int main(int argc, char** argv) {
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
        Viewer viewer(options);
        return viewer.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plugin-viewer: error: %s\n", error.what());
        return 1;
    }
}
