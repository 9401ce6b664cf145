/*
 * Builds the writers' shared error text, copying errno before the string work that could overwrite
 * it.
 */
#include "images/write_error.h"

#include <cerrno>
#include <cstring>

std::runtime_error writeError(const std::string& kind, const std::string& path) {
    const int error = errno;
    return std::runtime_error("cannot write " + kind + " file '" + path +
                              "': " + (error != 0 ? std::strerror(error) : "the writer failed"));
}
