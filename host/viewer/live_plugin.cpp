#include "live_plugin.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A copy of the library file under a name never loaded before, so that the
// dynamic loader maps it anew instead of handing back the loaded one.
class FreshCopy {
  public:
    explicit FreshCopy(const std::string& path) {
        std::string pattern = (fs::temp_directory_path() / "plugin-viewer-XXXXXX.so").string();
        const int fd = mkstemps(pattern.data(), 3);
        if (fd < 0) {
            throw std::runtime_error("cannot make a temporary copy of plug-in '" + path + "'");
        }
        close(fd);
        path_ = pattern;
        std::error_code error;
        fs::copy_file(path, path_, fs::copy_options::overwrite_existing, error);
        if (error) {
            throw std::runtime_error("cannot copy plug-in '" + path + "': " + error.message());
        }
    }
    // Once loaded, the mapping outlives the file.
    ~FreshCopy() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    FreshCopy(const FreshCopy&) = delete;
    FreshCopy& operator=(const FreshCopy&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

LivePlugin::LivePlugin(const std::string& path, double step) : path_(path), timeline_(0.0, step) {
    // The first load is of the file itself, which also finds the libraries
    // it needs beside it; copies then share those.
    library_ = std::make_unique<PluginLibrary>(path_);
}

void LivePlugin::restart() {
    std::unique_ptr<PluginLibrary> fresh;
    {
        const FreshCopy copy(path_);
        fresh = std::make_unique<PluginLibrary>(copy.path());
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
