#include "bench/ProgramRun.h"

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

std::string programPath() { return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "haulroad").string(); }

ProgramExit runProgram(const std::vector<std::string>& args, const std::string& logFile) {
    std::vector<std::string> words = args;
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
    result.started = posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    if (!result.started) return result;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return result;
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.peakResidentMb = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return result;
}

} // namespace bench
