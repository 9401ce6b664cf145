#include "staging/staged_files.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string directoryName(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

}  // namespace

void StagedFiles::prepare(const std::string& path) {
    directoryOf(path);
}

std::string StagedFiles::stage(const std::string& path) {
    auto [entry, added] = temporaries_.try_emplace(path);
    if (added) {
        entry->second = directoryOf(path).stage(fs::path(path).filename().string());
    }
    return entry->second;
}

std::vector<std::string> StagedFiles::commit() {
    std::vector<std::string> paths;
    for (auto& [name, files] : directories_) {
        for (const std::string& path : files->commit()) {
            paths.push_back(path);
        }
    }
    return paths;
}

OutputFiles& StagedFiles::directoryOf(const std::string& path) {
    const std::string directory = directoryName(path);
    auto known = directories_.find(directory);
    if (known == directories_.end()) {
        known = directories_.emplace(directory, std::make_unique<OutputFiles>(directory)).first;
    }
    return *known->second;
}
