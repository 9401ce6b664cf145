/*
 * Follows /proc/self/exe to the running program, joins the compiled-in relative folder to its
 * directory, and gives the normalised path if a regular file is there.
 */
#include "command_line/installed_plugin.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string installedPlugin() {
#if defined(ZORBEL_PLUGIN_FROM_PROGRAM)
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return "";
    }
    const fs::path plugin =
        (program.parent_path() / ZORBEL_PLUGIN_FROM_PROGRAM / "zorbel.so").lexically_normal();
    return fs::is_regular_file(plugin, error) ? plugin.string() : "";
#else
    return "";
#endif
}
