#pragma once
#include "engine/core/Log.h"

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool help = false;
    bool windowed = false;
    bool headless = false;
    std::string scene;          // empty: build index 0
    std::optional<int> frames;  // none: run until quit
    std::string prefsPath;      // empty: the user's data folder
    std::string contentDir;     // empty: found beside the program or in the installed data folder
    std::string deploymentPath; // empty: deployment.json in the user's config folder
    std::optional<uint32_t> seed;
    std::string screenshot;
    std::string autoplay;
    engine::LogLevel logLevel = engine::LogLevel::Info;
};

// Parses the command line; on a bad flag or value returns nothing and fills `error` with one line.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
std::string usageText();

} // namespace app
