#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool help = false;
    bool windowed = false;
    bool headless = false;
    std::string scene;          // empty: build index 0
    int frames = -1;            // -1: run until quit
    std::string prefsPath;      // empty: the user's data folder
    std::optional<uint32_t> seed;
    std::string screenshot;
    std::string autoplay;
    std::string logLevel = "info";
};

// Parses the command line; on a bad flag returns nothing and fills `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

} // namespace app
