// Cold start as a player has it: the program started with a window, run to its first main-menu
// frame and closed again (`haulroad --windowed --frames 1`), wall time from spawn to exit. Each
// run is a fresh process, so nothing carries over but what the disk and the driver keep (the
// baked fonts' cache among them, as on a player's machine after the first start). The counters
// are the program's own start-up line, averaged: its parts up to the first frame, and "load+exit",
// the rest of the wall time (loading the program and its libraries, and closing down).
#include "bench/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The parts of the program's "start-up:" line, in the order it prints them.
struct StartupParts {
    std::array<double, 6> ms{};
    static constexpr std::array<const char*, 6> names = {"data+store ms", "engine systems ms", "game set-up ms",
                                                         "first scene ms", "first frame ms", "to first frame ms"};
};

bool readStartupLine(const std::string& logFile, StartupParts& parts) {
    std::ifstream in(logFile);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("start-up: ");
        if (at == std::string::npos) continue;
        double total = 0, data = 0, engine = 0, setUp = 0, scene = 0, frame = 0;
        if (std::sscanf(line.c_str() + at,
                        "start-up: %lf ms to the first frame: data, store and display check %lf ms, engine systems (window, GL context, "
                        "audio) %lf ms, game set-up %lf ms, first scene %lf ms, first frame %lf ms",
                        &total, &data, &engine, &setUp, &scene, &frame) != 6)
            return false;
        parts.ms = {data, engine, setUp, scene, frame, total};
        return true;
    }
    return false;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void ColdStartToFirstMenuFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::string store = (temp / "haulroad-bench-start.sqlite").string(), log = (temp / "haulroad-bench-start.log").string();
    std::filesystem::remove(store);
    StartupParts sum;
    double loadAndExit = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bench::ProgramExit run = bench::runProgram({"--windowed", "--frames", "1", "--prefs", store}, log);
        const double wall = millisecondsSince(start);
        StartupParts parts;
        if (!run.started) {
            state.SkipWithError(("cannot start " + bench::programPath()).c_str());
            break;
        }
        if (!run.exited || run.code != 0 || !readStartupLine(log, parts)) {
            state.SkipWithError("the program failed or printed no start-up line");
            break;
        }
        for (size_t i = 0; i < StartupParts::names.size(); ++i) sum.ms[i] += parts.ms[i];
        loadAndExit += wall - parts.ms[5];
        ++runs;
    }
    if (runs > 0) {
        for (size_t i = 0; i < StartupParts::names.size(); ++i) state.counters[StartupParts::names[i]] = sum.ms[i] / runs;
        state.counters["load+exit ms"] = loadAndExit / runs;
    }
    std::filesystem::remove(store);
    std::filesystem::remove(log);
}
BENCHMARK(ColdStartToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
