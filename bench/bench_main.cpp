#include "engine/HeapSetup.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

// As the program starts, so the benchmarks do: with the heap kept resident. HAULROAD_BENCH_DEFAULT_HEAP=1
// leaves the C library's defaults, to measure what the setting buys.
int main(int argc, char** argv) {
    if (!std::getenv("HAULROAD_BENCH_DEFAULT_HEAP")) engine::keepHeapResident();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
