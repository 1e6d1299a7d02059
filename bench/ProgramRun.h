#pragma once
#include <string>
#include <vector>

namespace bench {

// The game program built beside the benchmark binary.
std::string programPath();

struct ProgramExit {
    bool started = false;
    bool exited = false; // by itself, not killed
    int code = -1;
    double peakResidentMb = 0; // from the kernel, libraries and driver included
};
// Runs the program with `args` to its end, its output to /dev/null and its log to `logFile`, in
// this process's environment with `environment` ("NAME=value" each) put over it.
ProgramExit runProgram(const std::vector<std::string>& args, const std::string& logFile = "/dev/null",
                       const std::vector<std::string>& environment = {});

} // namespace bench
