// A build without the bake: its command line refuses --gltf and --html.
#include "plugin_host/run_observer.h"

std::unique_ptr<RunObserver> runObserver(const Options& /*options*/, RunFiles& /*files*/) {
    return std::make_unique<RunObserver>();
}
