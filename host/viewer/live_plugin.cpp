#include "viewer/live_plugin.h"

#include "session/plugin_copy.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

LivePlugin::LivePlugin(const std::string& path, double step) : path_(path), timeline_(0.0, step) {
    // The first load is of the file itself, which also finds the libraries
    // it needs beside it; copies then share those.
    library_ = std::make_unique<PluginLibrary>(path_);
}

void LivePlugin::restart() {
    std::unique_ptr<PluginLibrary> fresh;
    {
        // A copy under a name never loaded, so that the loader maps it anew;
        // the libraries it needs are the ones the first load found.
        const PluginCopy copy(path_, std::filesystem::temp_directory_path());
        fresh = std::make_unique<PluginLibrary>(copy.path(), path_);
    }
    std::vector<Control> kept = session_->controls();
    library_ = std::move(fresh);
    // One session at a time: the callbacks reach the session through a
    // process-wide pointer that the old one clears when it goes.
    session_.reset();
    start();
    const std::vector<Control>& controls = session_->controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (const Control& old : kept) {
            if (old.id == controls[i].id) {
                session_->setValueAt(i, old.value);
            }
        }
    }
    timeline_.rewind();
}

void LivePlugin::start() {
    installBoundaryHooks(library_->handle());
    watch_.divergenceWatch().reset();
    session_ = std::make_unique<HostSession>(watch_.wrap(library_->entry()));
    if (!session_->initSucceeded()) {
        throw std::runtime_error("plug-in '" + path_ + "': init returned false");
    }
}
