/*
 * Runs the game as a child process and reports how it ended and how much memory it took at its
 * peak. runProgram() builds the argument and environment arrays, spawns the child with its output
 * redirected, and blocks until it ends. Both arrays only point into strings held elsewhere, so
 * those strings must stay unchanged until the spawn returns.
 */
#include "bench/ProgramRun.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

// Found through the running binary's own path, so the working directory does not matter; /proc
// makes this Linux only.
std::string programPath() { return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "haulroad").string(); }

namespace {

// This process's environment with `over` in place of the variables it names.
std::vector<char*> environmentWith(const std::vector<std::string>& over) {
    std::vector<char*> out;
    for (const std::string& entry : over) out.push_back(const_cast<char*>(entry.c_str()));
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view name(*entry, std::string_view(*entry).find('='));
        // The '=' is part of the comparison, so an override of PATHS does not drop PATH.
        const bool replaced = std::any_of(over.begin(), over.end(), [&](const std::string& o) { return o.compare(0, name.size() + 1, std::string(name) + "=") == 0; });
        if (!replaced) out.push_back(*entry);
    }
    out.push_back(nullptr);
    return out;
}

} // namespace

ProgramExit runProgram(const std::vector<std::string>& args, const std::string& logFile, const std::vector<std::string>& environment) {
    std::vector<std::string> words = args;
    // Inserted before the pointers are taken, as growing the vector afterwards could leave them
    // dangling.
    words.insert(words.begin(), programPath());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramExit result;
    pid_t child = 0;
    std::vector<char*> envp = environmentWith(environment);
    // posix_spawn returns 0 or an error number, and does not search PATH, which suits the full
    // path in argv[0].
    result.started = posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    if (!result.started) return result;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, so earlier runs don't affect the peak; it also
    // reaps the child.
    if (wait4(child, &status, 0, &usage) != child) return result;
    result.exited = WIFEXITED(status);
    // A child killed by a signal has no exit status, so its code stays -1.
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.peakResidentMb = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return result;
}

} // namespace bench
