/*
 * Finds the data folder by probing paths for a regular file build.json. A chosen folder is the
 * only one tried when given; otherwise the candidates are tried in order, and the ones passed over
 * are collected for the error text.
 */
#include "app/ContentFolder.h"

namespace app {

namespace fs = std::filesystem;

namespace {

bool holdsBuildList(const fs::path& folder) {
    std::error_code ignored;
    // The error_code overload turns an unreadable path into false instead of an exception.
    return fs::is_regular_file(folder / "build.json", ignored);
}

fs::path tidy(const fs::path& folder) {
    std::error_code ignored;
    // A failed lookup yields an empty path, so the folder is then kept as given.
    const fs::path absolute = fs::absolute(folder, ignored);
    return (absolute.empty() ? folder : absolute).lexically_normal();
}

} // namespace

std::optional<fs::path> findContentDir(const std::string& chosen, const std::vector<fs::path>& candidates, std::string& error) {
    if (!chosen.empty()) {
        if (holdsBuildList(chosen)) return tidy(chosen);
        error = "--content '" + chosen + "' holds no build.json";
        return std::nullopt;
    }
    std::string looked;
    for (const fs::path& candidate : candidates) {
        if (holdsBuildList(candidate)) return tidy(candidate);
        looked += (looked.empty() ? "" : ", ") + tidy(candidate).string();
    }
    error = "no game data found (looked for build.json in " + looked + "); pass --content DIR";
    return std::nullopt;
}

std::vector<fs::path> contentCandidates(const fs::path& programFolder) {
    std::vector<fs::path> candidates;
    if (!programFolder.empty()) {
        candidates.push_back(programFolder / "content");
        candidates.push_back(programFolder / HAULROAD_DATA_FROM_BIN);
    }
    candidates.emplace_back(HAULROAD_INSTALLED_DATA_DIR);
    return candidates;
}

} // namespace app
