/*
 * Runs child programs with their output thrown away, and owns the temporary folder a benchmark
 * lets them write into. The two halves share no state: runQuietly reports failure through its
 * result, ScratchFolder through an empty path.
 */
#include "host_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

int runQuietly(const std::vector<std::string>& arguments) {
    // posix_spawn wants mutable char pointers, so the strings are copied; the pointers hold
    // because the copy is not resized afterwards.
    std::vector<std::string> all = arguments;
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScratchFolder::ScratchFolder(const std::string& name) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/" + name +
        "-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern is a real folder's name only after success.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return;
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) {
        // With an error code remove_all reports failure without throwing from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}
