// Cold start as a player has it: the program started with a window, run to its first main-menu
// frame and closed again (`haulroad --windowed --frames 1`), wall time from spawn to exit. Each
// run is a fresh process, so nothing carries over but what the disk and the driver keep.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string programPath() { return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "haulroad").string(); }

void ColdStartToFirstMenuFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const std::string program = programPath(), store = (std::filesystem::temp_directory_path() / "haulroad-bench-start.sqlite").string();
    std::filesystem::remove(store);
    std::string a0 = program, a1 = "--windowed", a2 = "--frames", a3 = "1", a4 = "--prefs", a5 = store;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, program.c_str(), &quiet, nullptr, argv, environ) != 0) {
            state.SkipWithError(("cannot start " + program).c_str());
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::filesystem::remove(store);
}
BENCHMARK(ColdStartToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
