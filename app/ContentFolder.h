#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The game's data folder is any folder that holds the build list, build.json.
//
// `chosen` (the --content flag) wins when given, and must be such a folder. Otherwise the first
// candidate that is one.
std::optional<std::filesystem::path> findContentDir(const std::string& chosen,
                                                    const std::vector<std::filesystem::path>& candidates,
                                                    std::string& error);

// Where a program in `programFolder` looks for its data, in order: a "content" folder beside it
// (the build tree), the data folder of the tree it is installed in, then the data folder of the
// prefix it was configured for.
std::vector<std::filesystem::path> contentCandidates(const std::filesystem::path& programFolder);

// The folder of the running executable; empty if the system cannot tell.
std::filesystem::path programFolder();

} // namespace app
